#include "TargetSampler.h"

#include "AbsorptionModel.h"
#include "ParameterScales.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
constexpr double smoothBandDb = 12.0;                   // below this spread across the band, every fifth point
constexpr double dbToNepersPower = 0.23025850929940457; // ln(10) / 10

double pointDb (double f, double pathMetres, const AirTerms& terms) noexcept
{
    return std::min (pathMetres * airAbsorptionDbPerMetre (f, terms), (double) bandPointLimitDb);
}

// Band-averaged attenuation (before the cap) around f0.
double bandDb (double f0, double pathMetres, const AirTerms& terms) noexcept
{
    const double lowest = std::max (f0 - 3.0 * bandSigmaHz, 1.0 + 1.0e-9);
    const double lowDb = pointDb (lowest, pathMetres, terms);
    if (lowDb >= designCapDb)
        return lowDb; // every point of the band cuts at least this much: saturated
    const double highDb = pointDb (f0 + 3.0 * bandSigmaHz, pathMetres, terms);
    const int stride = highDb - lowDb < smoothBandDb ? 5 : 1;

    double power = 0.0, weightSum = 0.0;
    for (int i = 0; i < bandPoints; i += stride)
    {
        const double f = f0 + bandSigmaHz * (i - 30) / 10.0;
        if (f <= 1.0)
            continue;
        const double w = bandWeight (i);
        power += w * std::exp (-dbToNepersPower * pointDb (f, pathMetres, terms));
        weightSum += w;
    }
    return -10.0 * std::log10 (power / weightSum + 1.0e-30);
}
} // namespace

void TargetSampler::prepare (double sampleRate) noexcept
{
    const double highest = std::min (20000.0, 0.45 * sampleRate);
    const double step = std::log (highest / lowestHz) / (gridSize - 1);
    for (int n = 0; n < gridSize; ++n)
        frequency[(size_t) n] = lowestHz * std::exp (step * n);
    frequency.back() = highest;
}

void TargetSampler::sample (const DesignInputs& in, std::array<double, gridSize>& targetDb) const noexcept
{
    const auto terms = airTermsFromNormalised (in.temperature, in.humidity, in.altitude);
    const double pathMetres = (double) scales::distanceMetres (in.distance);
    const double wet = (double) scales::clampUnit (in.dryWet);

    for (int n = 0; n < gridSize; ++n)
    {
        const double capped = std::min (bandDb (frequency[(size_t) n], pathMetres, terms), designCapDb);
        const double wetAmplitude = std::pow (10.0, -capped / 20.0);
        targetDb[(size_t) n] = -20.0 * std::log10 (wet * wetAmplitude + (1.0 - wet) + 1.0e-30);
    }
}
} // namespace farsound
