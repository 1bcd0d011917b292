#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Converts values in the units people use ("300m", "68F", "-3" dB ...) to the plug-in's
// normalised parameter values, with the plug-in's own scales.
namespace farsound::units
{
struct Parsed
{
    std::optional<float> value; // the normalised value, when the text was valid
    juce::String error;         // what is wrong, otherwise
};

Parsed parseDistance (const juce::String& text);    // 300m, 1.5km, 984ft, 2mi
Parsed parseTemperature (const juce::String& text); // 20C, 68F
Parsed parseHumidity (const juce::String& text);    // percent, 0..100 ("70" or "70%")
Parsed parseDistanceAtt (const juce::String& text); // dB per doubling, 0..18
Parsed parseDryWet (const juce::String& text);      // percent, 0..100
Parsed parseGain (const juce::String& text);        // dB up to +20, or -inf
} // namespace farsound::units
