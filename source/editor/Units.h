#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The editor's presentation of the parameters in imperial or metric units, and the location
// presets that set temperature and humidity together.
namespace farsound
{
float distanceFeet (float normalisedDistance);   // x^4 * 105600, x clamped to 0..1
float distanceMetres (float normalisedDistance); // feet * 0.3048

// "412.5 ft", "1.0 mi", "125.7 m", "32.2 km": one decimal, miles from 5280 ft, km from 1000 m.
juce::String formatDistanceTextForUnits (float normalisedDistance, bool metric);

struct LocationPreset
{
    const char* name;
    float temperatureF;
    float humidityPercent;
};

extern const std::array<LocationPreset, 16> locationPresets;

// The normalised parameter values a preset writes, clamped to 0..1.
float presetTemperatureValue (const LocationPreset& preset);
float presetHumidityValue (const LocationPreset& preset);

// A preset counts as still selected while both values lie closer than this to its own.
constexpr float presetTolerance = 0.0015f;
} // namespace farsound

// "68.0 F" or "20.0 C": the temperature for a normalised value, without a degree sign.
juce::String formatTemperatureTextForUnits (float normalisedTemperature, bool metric);
