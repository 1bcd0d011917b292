#include "ParameterScales.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace farsound
{
namespace scales
{
float clampUnit (float value) noexcept { return std::clamp (value, 0.0f, 1.0f); }

float distanceFeet (float value) noexcept
{
    const float x = clampUnit (value);
    return (((maxDistanceFeet * x) * x) * x) * x;
}

float distanceFeetForText (float value) noexcept
{
    const float x = clampUnit (value);
    return x * x * x * x * maxDistanceFeet;
}

float distanceMetres (float value) noexcept { return distanceFeet (value) * metresPerFoot; }

double distanceMetresForLevelDrop (float value) noexcept { return (double) distanceFeet (value) / feetPerMetre; }

float temperatureFahrenheit (float value) noexcept { return 144.0f * clampUnit (value) - 22.0f; }

float fahrenheitToCelsius (float fahrenheit) noexcept { return (fahrenheit - 32.0f) * 0.5555556f; }

double celsiusToFahrenheit (double celsius) noexcept { return celsius * 9.0 / 5.0 + 32.0; }

double metresForFeet (double feet) noexcept { return feet * 0.3048; }

float humidityPercent (float value) noexcept { return 100.0f * clampUnit (value); }

float dryWetPercent (float value) noexcept { return 100.0f * clampUnit (value); }

float altitudeMetres (float value) noexcept { return maxAltitudeMetres * clampUnit (value); }

float altitudeFeet (float value) noexcept { return altitudeMetres (value) / metresPerFoot; }

double normalisedAltitudeForMetres (double metres) noexcept { return std::clamp (metres / (double) maxAltitudeMetres, 0.0, 1.0); }

float heightMetres (float value) noexcept
{
    const float x = clampUnit (value);
    return (((maxHeightMetres * x) * x) * x) * x;
}

float heightFeet (float value) noexcept { return heightMetres (value) / metresPerFoot; }

double normalisedHeightForMetres (double metres) noexcept
{
    return std::pow (std::clamp (metres / (double) maxHeightMetres, 0.0, 1.0), 0.25);
}

double pressureRatioAtAltitude (float value) noexcept { return std::pow (1.0 - 2.25577e-5 * (double) altitudeMetres (value), 5.25588); }

float distanceAttDb (float value) noexcept
{
    const float x = clampUnit (value);
    return 18.0f * x * x;
}

float gainDb (float value) noexcept
{
    const float x = clampUnit (value);
    return x == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10 (x) * 80.0f + 20.0f;
}

double levelDropFactor (float distance, float perDoubling) noexcept
{
    // No drop per doubling (the default) is exactly 1 at every distance: the logarithm, taken
    // on every sample while the distance moves, is not needed.
    const double perDoublingDb = (double) -distanceAttDb (perDoubling);
    if (exactlyEqual (perDoublingDb, 0.0))
        return 1.0;
    const double dropDb = std::log2 (std::max (distanceMetresForLevelDrop (distance), 1.0)) * perDoublingDb;
    return dropDb > -100.0 ? std::pow (10.0, dropDb * 0.05) : 0.0;
}

double outputGainFactor (float gain) noexcept
{
    const float x = clampUnit (gain);
    if (! (x > 0.0f))
        return 0.0;
    const float level = std::fma (std::log10 (x), 80.0f, 20.0f);
    if (! (level > -100.0f && std::isfinite (level)))
        return 0.0;
    return (double) std::pow (10.0f, level * 0.05f);
}

double normalisedDistanceForMetres (double metres) noexcept
{
    return std::pow (std::clamp (metres / 0.3048 / (double) maxDistanceFeet, 0.0, 1.0), 0.25);
}

double metresForNormalisedDistance (double value) noexcept
{
    const double x = std::clamp (value, 0.0, 1.0);
    return metresForFeet (x * x * x * x * (double) maxDistanceFeet);
}

double normalisedDistanceAttForDb (double dbPerDoubling) noexcept { return std::sqrt (std::clamp (dbPerDoubling / 18.0, 0.0, 1.0)); }

double normalisedGainForDb (double db) noexcept { return std::clamp (std::pow (10.0, (db - 20.0) / 80.0), 0.0, 1.0); }
} // namespace scales
} // namespace farsound
