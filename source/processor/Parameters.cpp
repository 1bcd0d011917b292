// The parameters in host order, with their value texts.

#include "processor/PluginProcessor.h"

#include "dsp/ParameterScales.h"

#include <cmath>

namespace
{
using namespace farsound;

juce::String withOneDecimal (float number, const char* suffix)
{
    return juce::String ((double) number, 1) + suffix;
}

juce::String distanceText (float value) { return withOneDecimal (scales::distanceFeetForText (value), " ft"); }
juce::String temperatureText (float value) { return withOneDecimal (scales::temperatureFahrenheit (value), " F"); }

std::unique_ptr<juce::AudioParameterFloat> makeParameter (const ParameterInfo& info, juce::String (*toText) (float))
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { info.id, 1 }, info.name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f, false),
        info.defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [toText] (float value, int /* maximumLength: texts are never shortened */) { return toText (value); }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout FarsoundAudioProcessor::createParameterLayout()
{
    using P = FarsoundAudioProcessor;
    juce::String (*const texts[]) (float) = { distanceText, temperatureText, P::formatHumidityText,
                                              P::formatDistanceAttText, P::formatDryWetText, P::formatGainText };
    static_assert (std::size (texts) == parameterInfos.size());

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (size_t i = 0; i < parameterInfos.size(); ++i)
        layout.add (makeParameter (parameterInfos[i], texts[i]));

    // Not automatable: a design change mid-note is a mix decision, not a gesture.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { designInfo.id, 1 }, designInfo.name, juce::StringArray (designChoices.data(), (int) designChoices.size()),
        0, juce::AudioParameterChoiceAttributes().withAutomatable (false)));
    return layout;
}

juce::String FarsoundAudioProcessor::formatHumidityText (float value)
{
    return withOneDecimal (scales::humidityPercent (value), " %");
}

juce::String FarsoundAudioProcessor::formatDistanceAttText (float value)
{
    return withOneDecimal (scales::distanceAttDb (value), " dB");
}

juce::String FarsoundAudioProcessor::formatDryWetText (float value)
{
    return withOneDecimal (scales::dryWetPercent (value), " %");
}

juce::String FarsoundAudioProcessor::formatGainText (float value)
{
    const float level = scales::gainDb (value);
    if (! std::isfinite (level))
        return "-inf dB";
    if (std::abs (level) < 0.05f)
        return "0.0 dB";
    return withOneDecimal (level, " dB");
}
