#include "SpeedOfSound.h"

#include "ParameterScales.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
double speedOfSound (double t, double relativeHumidityPercent, double p) noexcept
{
    // The mole fraction of water vapour: humidity x enhancement factor x saturation pressure
    // over the pressure.
    const double kelvin = t + 273.15;
    const double saturation = std::exp (1.2811805e-5 * kelvin * kelvin - 1.9509874e-2 * kelvin + 34.04926034 - 6.3536311e3 / kelvin);
    const double enhancement = 1.00062 + 3.14e-8 * p + 5.6e-7 * t * t;
    const double xw = std::clamp (relativeHumidityPercent, 0.0, 100.0) / 100.0 * enhancement * saturation / p;
    const double xc = carbonDioxideMoleFraction;

    const double t2 = t * t;
    return 331.5024 + 0.603055 * t - 0.000528 * t2 + (51.471935 + 0.1495874 * t - 0.000782 * t2) * xw
           + (-1.82e-7 + 3.73e-8 * t - 2.93e-10 * t2) * p + (-85.20931 - 0.228525 * t + 5.91e-5 * t2) * xc - 2.835149 * xw * xw
           - 2.15e-13 * p * p + 29.179762 * xc * xc + 0.000486 * xw * p * xc;
}

double speedOfSoundFromNormalised (float temperature, float humidity, float altitude) noexcept
{
    const double celsius = scales::fahrenheitToCelsius (scales::temperatureFahrenheit (temperature));
    return speedOfSound (celsius, scales::humidityPercent (humidity),
                         scales::referencePressurePascal * scales::pressureRatioAtAltitude (altitude));
}

double travelSeconds (double distance, float temperature, float humidity, float altitude) noexcept
{
    return scales::metresForNormalisedDistance (distance) / speedOfSoundFromNormalised (temperature, humidity, altitude);
}

double longestTravelSeconds() noexcept
{
    // The speed rises with temperature and humidity; pressure moves it either way by a little,
    // so both ends of the altitude range are tried in the coldest air.
    double slowest = speedOfSoundFromNormalised (0.0f, 0.0f, 0.0f);
    for (float humidity : { 0.0f, 1.0f })
        for (float altitude : { 0.0f, 1.0f })
            slowest = std::min (slowest, speedOfSoundFromNormalised (0.0f, humidity, altitude));
    return scales::metresForNormalisedDistance (1.0) / slowest;
}
} // namespace farsound
