#pragma once

// The speed of sound in air from its temperature, humidity and pressure: Cramer's formula
// (J. Acoust. Soc. Am. 93 (5), 1993) with a carbon dioxide mole fraction of 400 ppm, the
// saturation vapour pressure and enhancement factor it was published with.
namespace farsound
{
constexpr double carbonDioxideMoleFraction = 400.0e-6;

// m/s for a temperature in degrees Celsius, a relative humidity in percent (0..100) and a
// pressure in pascals.
double speedOfSound (double celsius, double relativeHumidityPercent, double pressurePascal) noexcept;

// The same for the plug-in's normalised temperature, humidity and altitude.
double speedOfSoundFromNormalised (float temperature, float humidity, float altitude) noexcept;

// The time sound takes over the distance in this air, all four normalised, in seconds.
double travelSeconds (double distance, float temperature, float humidity, float altitude) noexcept;

// The longest travel time the parameters allow: the farthest distance in the slowest air.
double longestTravelSeconds() noexcept;
} // namespace farsound
