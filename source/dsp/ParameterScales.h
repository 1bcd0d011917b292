#pragma once

#include <array>

// The mappings between a parameter's stored value (0..1) and the physical quantity it stands
// for. Every reader of a parameter (engine, absorption model, editor, renderer, tests) converts
// through these functions, each with the exact single-precision steps listed beside it, so the
// same value always means the same thing.
namespace farsound
{
namespace scales
{
constexpr float maxDistanceFeet = 105600.0f; // 20 miles
constexpr float metresPerFoot = 0.3048f;
constexpr double feetPerMetre = 3.28084; // the level drop's conversion
constexpr float feetPerMile = 5280.0f;

float clampUnit (float value) noexcept;

// Distance: feet = x^4 * 105600 with x clamped to 0..1, as (((105600 * x) * x) * x) * x.
float distanceFeet (float value) noexcept;
// The host's value text forms the same product as ((x * x) * x) * x * 105600, which rounds
// differently in the last bit for some values; kept so the texts stay as they were.
float distanceFeetForText (float value) noexcept;
// feet * 0.3048 in single precision (absorption model and editor).
float distanceMetres (float value) noexcept;
// feet widened to double, / 3.28084 (the level drop).
double distanceMetresForLevelDrop (float value) noexcept;

// Temperature: F = 144 * x - 22; C = (F - 32) * 0.5555556.
float temperatureFahrenheit (float value) noexcept;
float fahrenheitToCelsius (float fahrenheit) noexcept;
double celsiusToFahrenheit (double celsius) noexcept; // C * 9 / 5 + 32 (the renderer's input)

float humidityPercent (float value) noexcept; // 100 * x
float dryWetPercent (float value) noexcept;   // 100 * x

// Altitude in metres: 9000 * x; in feet: metres / 0.3048.
constexpr float maxAltitudeMetres = 9000.0f;
float altitudeMetres (float value) noexcept;
float altitudeFeet (float value) noexcept;
double normalisedAltitudeForMetres (double metres) noexcept;

// Source and listener heights above the ground in metres: (((100 * x) * x) * x) * x, so the
// first 10 m take 56 % of a knob's travel; in feet: metres / 0.3048.
constexpr float maxHeightMetres = 100.0f;
float heightMetres (float value) noexcept;
float heightFeet (float value) noexcept;
double normalisedHeightForMetres (double metres) noexcept;

// The air's pressure at an altitude over the sea-level reference (101.325 kPa), by the
// International Standard Atmosphere's troposphere law (1 - 2.25577e-5 h/m)^5.25588; exactly 1
// at sea level.
double pressureRatioAtAltitude (float value) noexcept;
constexpr double referencePressurePascal = 101325.0;

// Level drop slope in dB per doubling of distance: (18 * x) * x.
float distanceAttDb (float value) noexcept;

// Output gain in dB: log10(x) * 80 + 20, minus infinity at x = 0.
float gainDb (float value) noexcept;

// The factors the block loop applies to the signal. The level drop: dropDb =
// log2(max(metres, 1)) * -distanceAttDb, exactly 0 at or below -100 dB. The gain: the level is
// one fused multiply-add, the factor 10^(level / 20) in single precision, exactly 0 when the
// level is not above -100 dB or not finite.
double levelDropFactor (float distance, float perDoubling) noexcept;
double outputGainFactor (float gain) noexcept;

// The inverse of 144 * x - 22, clamped to 0..1, in the precision it is given (the presets in
// single precision, the renderer in double).
template <typename Float>
Float normalisedTemperatureForFahrenheit (Float fahrenheit) noexcept
{
    const Float x = (fahrenheit + Float (22)) / Float (144);
    return x < Float (0) ? Float (0) : (x > Float (1) ? Float (1) : x);
}

// Feet to metres in double precision (the renderer's input).
double metresForFeet (double feet) noexcept;

// Inverses in double precision (the renderer's units), clamped to 0..1.
double normalisedDistanceForMetres (double metres) noexcept;
double metresForNormalisedDistance (double value) noexcept;
double normalisedDistanceAttForDb (double dbPerDoubling) noexcept;
double normalisedGainForDb (double db) noexcept;
} // namespace scales
} // namespace farsound
