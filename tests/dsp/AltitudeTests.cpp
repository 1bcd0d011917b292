// The air's pressure: the absorption coefficient at reduced pressure against values computed
// independently from the standard's formulae, the standard atmosphere's pressure at altitude,
// and the speed of sound by Cramer's formula.
#include "dsp/AbsorptionModel.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

using namespace farsound;

TEST (Altitude, AbsorptionAtReducedPressure)
{
    // Hz, degrees C, % relative humidity, kPa, dB/m.
    const struct
    {
        double hz, celsius, humidity, kilopascal, dbPerMetre;
    } cases[] = {
        { 50, 20, 50, 50, 7.902110e-05 },    { 1000, 20, 50, 50, 4.614696e-03 }, { 4000, 20, 50, 70, 2.908004e-02 },
        { 10000, 20, 50, 70, 1.571130e-01 }, { 500, 0, 10, 50, 8.842941e-03 },   { 2000, 0, 10, 70, 1.998562e-02 },
        { 8000, -10, 30, 50, 5.348079e-02 }, { 250, 30, 80, 70, 8.575626e-04 },  { 10000, 35, 20, 50, 2.043217e-01 },
    };
    for (const auto& c : cases)
    {
        const auto terms = computeAirTerms (c.celsius + 273.15, c.humidity, c.kilopascal / 101.325);
        EXPECT_NEAR (airAbsorptionDbPerMetre (c.hz, terms), c.dbPerMetre, 0.005 * c.dbPerMetre)
            << c.hz << " Hz, " << c.celsius << " C, " << c.humidity << " %, " << c.kilopascal << " kPa";
    }
}

TEST (Altitude, StandardAtmospherePressure)
{
    EXPECT_EQ (scales::pressureRatioAtAltitude (0.0f), 1.0); // sea level exactly: the model unchanged
    const struct
    {
        double metres, kilopascal;
    } cases[] = { { 2500.0, 74.6825 }, { 5000.0, 54.0199 }, { 9000.0, 30.7421 } };
    for (const auto& c : cases)
        EXPECT_NEAR (101.325 * scales::pressureRatioAtAltitude ((float) (c.metres / 9000.0)), c.kilopascal, 0.001) << c.metres;
}

TEST (Altitude, SpeedOfSoundByCramer)
{
    // degrees C, % relative humidity, Pa, m/s (400 ppm carbon dioxide).
    const struct
    {
        double celsius, humidity, pascal, metresPerSecond;
    } cases[] = {
        { 0, 0, 101325, 331.4477 },    { 20, 0, 101325, 343.3595 }, { 20, 50, 101325, 343.9867 },
        { 30, 100, 101325, 351.4689 }, { 10, 50, 80000, 337.8639 }, { 25, 70, 75000, 347.8755 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (speedOfSound (c.celsius, c.humidity, c.pascal), c.metresPerSecond, 0.01)
            << c.celsius << " C, " << c.humidity << " %, " << c.pascal << " Pa";
}
