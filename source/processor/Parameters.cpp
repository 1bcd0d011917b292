// The host's parameters, made from the parameter table, and the value texts the processor offers.

#include "processor/PluginProcessor.h"

#include "dsp/ParameterTable.h"

namespace
{
using namespace farsound;

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
{
    const juce::ParameterID id { row.id, 1 };
    if (row.isChoice())
        return std::make_unique<juce::AudioParameterChoice> (id, row.name, juce::StringArray (row.choices, row.numChoices),
                                                             choiceIndex (row, row.defaultValue),
                                                             juce::AudioParameterChoiceAttributes().withAutomatable (row.automatable));

    auto* toText = row.hostText;
    return std::make_unique<juce::AudioParameterFloat> (
        id, row.name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f, false), row.defaultValue,
        juce::AudioParameterFloatAttributes()
            .withAutomatable (row.automatable)
            .withStringFromValueFunction (
                [toText] (float value, int /* maximumLength: texts are never shortened */) { return juce::String (toText (value)); }));
}

juce::String hostText (Parameter p, float value) { return parameterRow (p).hostText (value); }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout FarsoundAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : parameterRows())
        layout.add (makeParameter (row));
    return layout;
}

juce::String FarsoundAudioProcessor::formatHumidityText (float value) { return hostText (Parameter::humidity, value); }
juce::String FarsoundAudioProcessor::formatDistanceAttText (float value) { return hostText (Parameter::distanceAtt, value); }
juce::String FarsoundAudioProcessor::formatDryWetText (float value) { return hostText (Parameter::dryWet, value); }
juce::String FarsoundAudioProcessor::formatGainText (float value) { return hostText (Parameter::gain, value); }
