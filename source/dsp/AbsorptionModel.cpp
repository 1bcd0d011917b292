#include "AbsorptionModel.h"

#include "Cascade.h"
#include "ParameterScales.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace farsound
{
namespace
{
// Offsets (in standard deviations) and Gaussian weights of the band points, computed once at
// load time exactly as the band loop would, so no exp() runs per point.
struct BandTable
{
    std::array<double, bandPoints> offset {};
    std::array<double, bandPoints> weight {};

    BandTable() noexcept
    {
        double q = -30.0;
        for (int i = 0; i < bandPoints; ++i, q += 1.0)
        {
            const double s = q / 10.0;
            offset[(size_t) i] = s;
            weight[(size_t) i] = std::exp (-(s * s) / 2.0);
        }
    }
};

const BandTable bandTable;
} // namespace

double bandWeight (int point) noexcept { return bandTable.weight[(size_t) point]; }
double bandOffset (int point) noexcept { return bandTable.offset[(size_t) point]; }

AirConditions airConditionsFromNormalised (float temperature, float humidity) noexcept
{
    const float celsius = scales::fahrenheitToCelsius (scales::temperatureFahrenheit (temperature));
    const double kelvin = std::clamp ((double) celsius + 273.15, 173.15, 373.15);
    const double rh = std::clamp ((double) scales::humidityPercent (humidity), 0.0, 100.0);
    return { kelvin, rh };
}

AirTerms computeAirTerms (double T, double rh, double pr) noexcept
{
    // pr = pa / pr,ref: the saturation pressure is taken over the ambient pressure, both
    // relaxation frequencies scale with it and the classical term with its inverse.
    const double tRel = T / 293.15;
    AirTerms a {};
    a.h = rh * std::pow (10.0, 4.6151 - 6.8346 * std::pow (273.16 / T, 1.261)) / pr;
    a.frO = pr * (24.0 + 40400.0 * a.h * (0.02 + a.h) / (0.391 + a.h));
    a.frN = pr * (std::pow (tRel, -0.5) * (9.0 + 280.0 * a.h * std::exp (-4.17 * (std::pow (tRel, -1.0 / 3.0) - 1.0))));
    a.cCl = 1.84e-11 * std::sqrt (tRel) / pr;
    a.cO = 0.01275 * std::exp (-2239.1 / T);
    a.cN = 0.1068 * std::exp (-3352.0 / T);
    a.cT = std::pow (tRel, -2.5);
    return a;
}

AirTerms airTermsFromNormalised (float temperature, float humidity, float altitude) noexcept
{
    const auto c = airConditionsFromNormalised (temperature, humidity);
    return computeAirTerms (c.kelvin, c.relativeHumidityPercent, scales::pressureRatioAtAltitude (altitude));
}

double airAbsorptionDbPerMetre (double f, const AirTerms& a) noexcept
{
    const double f2 = f * f;
    return 8.686 * f2 * (a.cCl + a.cT * (a.cO / (a.frO + f2 / a.frO) + a.cN / (a.frN + f2 / a.frN)));
}

// AnchorTargetCache repeats this computation from cached band-point coefficients: a change here
// belongs there too (ClassicDesignTests compares the two bit for bit).
double targetAttenuationDb (double frequencyHz, float distance, const AirTerms& terms, float dryWet, double capDb, bool& saturated) noexcept
{
    const double f0 = (double) (float) frequencyHz;
    const float pathMetres = scales::distanceMetres (distance);
    const double wet = (double) scales::clampUnit (dryWet);

    double power = 0.0, weightSum = 0.0;
    for (int i = 0; i < bandPoints; ++i)
    {
        const double f = f0 + bandSigmaHz * bandTable.offset[(size_t) i];
        if (f <= 1.0)
            continue;

        const double weight = bandTable.weight[(size_t) i];
        const float fPoint = std::clamp ((float) f, 1.0f, 100000.0f);
        const auto alpha = (float) airAbsorptionDbPerMetre ((double) fPoint, terms);
        const float pointDb = std::min (pathMetres * alpha, bandPointLimitDb);
        power += weight * std::pow (10.0, -(double) pointDb / 10.0);
        weightSum += weight;
    }

    const double bandDb = -10.0 * std::log10 (power / weightSum + 1.0e-30);
    saturated = bandDb >= designCapDb;

    const double cappedDb = std::min (bandDb, capDb);
    const double wetAmplitude = std::pow (10.0, -cappedDb / 20.0);
    return -20.0 * std::log10 (wet * wetAmplitude + (1.0 - wet) + 1.0e-30);
}

double targetAttenuationDb (double frequencyHz, float distance, float temperature, float humidity, float dryWet, double capDb,
                            bool& saturated) noexcept
{
    return targetAttenuationDb (frequencyHz, distance, airTermsFromNormalised (temperature, humidity), dryWet, capDb, saturated);
}

} // namespace farsound
