// The six parameters: identifiers, names, ranges, defaults and value texts.

#include "PluginProcessor.h"

#include "ParameterIds.h"

#include <cmath>

namespace
{
float clampUnit (float v) { return juce::jlimit (0.0f, 1.0f, v); }

juce::String withOneDecimal (float number, const char* suffix)
{
    return juce::String ((double) number, 1) + suffix;
}

std::unique_ptr<juce::AudioParameterFloat> makeParameter (const char* id, const char* name, float defaultValue,
                                                          std::function<juce::String (float)> toText)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f, false), defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [toText = std::move (toText)] (float value, int /* maximumLength: texts are never shortened */) {
                return toText (value);
            }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout FarsoundAudioProcessor::createParameterLayout()
{
    using namespace farsound;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeParameter (ids::distance, "Distance", defaults::distance, [] (float v) {
        const float x = clampUnit (v);
        return withOneDecimal (x * x * x * x * 105600.0f, " ft");
    }));
    layout.add (makeParameter (ids::temperature, "Temperature", defaults::temperature, [] (float v) {
        return withOneDecimal (144.0f * clampUnit (v) - 22.0f, " F");
    }));
    layout.add (makeParameter (ids::humidity, "Humidity", defaults::humidity, formatHumidityText));
    layout.add (makeParameter (ids::distanceAtt, "Distance Att", defaults::distanceAtt, formatDistanceAttText));
    layout.add (makeParameter (ids::dryWet, "Dry/Wet", defaults::dryWet, formatDryWetText));
    layout.add (makeParameter (ids::gain, "Gain", defaults::gain, formatGainText));
    return layout;
}

juce::String FarsoundAudioProcessor::formatHumidityText (float value)
{
    return withOneDecimal (100.0f * clampUnit (value), " %");
}

juce::String FarsoundAudioProcessor::formatDistanceAttText (float value)
{
    return withOneDecimal (18.0f * clampUnit (value) * clampUnit (value), " dB");
}

juce::String FarsoundAudioProcessor::formatDryWetText (float value)
{
    return withOneDecimal (100.0f * clampUnit (value), " %");
}

juce::String FarsoundAudioProcessor::formatGainText (float value)
{
    const float v = clampUnit (value);
    const float level = v == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10 (v) * 80.0f + 20.0f;

    if (! std::isfinite (level))
        return "-inf dB";
    if (std::abs (level) < 0.05f)
        return "0.0 dB";
    return withOneDecimal (level, " dB");
}
