#pragma once

#include <juce_core/juce_core.h>

// The editor's texts for the distance and temperature in imperial or metric units.
namespace farsound
{
// "412.5 ft", "1.0 mi", "125.7 m", "32.2 km": one decimal, miles from 5280 ft, km from 1000 m.
juce::String formatDistanceTextForUnits (float normalisedDistance, bool metric);
} // namespace farsound

// "68.0 F" or "20.0 C": the temperature for a normalised value, without a degree sign.
juce::String formatTemperatureTextForUnits (float normalisedTemperature, bool metric);
