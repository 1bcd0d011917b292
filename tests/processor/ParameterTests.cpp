#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::String textOf (FarsoundAudioProcessor& p, const char* id, float value, int maxLength = 1024)
{
    return p.apvts.getParameter (id)->getText (value, maxLength);
}
} // namespace

TEST (Parameters, HostSeesEveryParameterInOrderWithDefaults)
{
    FarsoundAudioProcessor p;
    const struct
    {
        int index;
        const char* id;
        const char* name;
        float defaultValue;
        const char* defaultText;
    } expected[] = {
        { 0, "distance", "Distance", 0.31071383f, "984.3 ft" },
        { 1, "temperature", "Temperature", 0.625f, "68.0 F" },
        { 2, "humidity", "Humidity", 0.7f, "70.0 %" },
        { 3, "distanceAtt", "Distance Att", 0.0f, "0.0 dB" },
        { 4, "dryWet", "Dry/Wet", 1.0f, "100.0 %" },
        { 5, "gain", "Gain", 0.56233484f, "0.0 dB" },
        { 7, "altitude", "Altitude", 0.0f, "0.0 ft" },                  // after the design choice
        { 10, "sourceHeight", "Source Height", 0.36628416f, "5.9 ft" }, // after the ground choice
        { 11, "listenerHeight", "Listener Height", 0.34996355f, "4.9 ft" },
    };

    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 12);
    for (const auto& e : expected)
    {
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (params[e.index]);
        ASSERT_NE (param, nullptr) << e.id;
        EXPECT_EQ (param->getParameterID(), e.id);
        EXPECT_EQ (param->getName (100), e.name);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (param)->getDefaultValue(), e.defaultValue);
        EXPECT_EQ (param->get(), e.defaultValue);
        EXPECT_EQ (param->getCurrentValueAsText(), e.defaultText);
        EXPECT_EQ (param->range.start, 0.0f);
        EXPECT_EQ (param->range.end, 1.0f);
        EXPECT_EQ (param->range.interval, 0.0f);
        EXPECT_EQ (param->range.skew, 1.0f);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    // The design choice follows the first six, the travel time the altitude, the ground the travel
    // time: the host saves them but offers them no automation lane.
    const struct
    {
        int index;
        const char* id;
        const char* name;
        juce::StringArray choices;
    } choices[] = {
        { 6, "design", "Design", { "Classic", "Precise" } },
        { 8, "travel", "Travel Time", { "Off", "Doppler", "Delay" } },
        { 9, "ground", "Ground", { "Off", "Hard", "Grass", "Snow", "Soil", "Water" } },
    };
    for (const auto& c : choices)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (params[c.index]);
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->getParameterID(), c.id);
        EXPECT_EQ (choice->getName (100), c.name);
        EXPECT_EQ (choice->choices, c.choices);
        EXPECT_EQ (choice->getIndex(), 0);
        EXPECT_EQ (choice->getCurrentValueAsText(), c.choices[0]);
        EXPECT_FALSE (choice->isAutomatable());
    }
}

TEST (Parameters, ValueTexts)
{
    FarsoundAudioProcessor p;
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { "distance", 1.0f, "105600.0 ft" }, { "distance", 0.5f, "6600.0 ft" },    { "distance", 0.0f, "0.0 ft" },
        { "temperature", 0.0f, "-22.0 F" },  { "temperature", 0.5f, "50.0 F" },    { "temperature", 1.0f, "122.0 F" },
        { "humidity", 0.455f, "45.5 %" },    { "distanceAtt", 1.0f, "18.0 dB" },   { "distanceAtt", 0.5f, "4.5 dB" },
        { "dryWet", 0.0f, "0.0 %" },         { "gain", 0.0f, "-inf dB" },          { "gain", 1.0f, "20.0 dB" },
        { "gain", 0.01f, "-140.0 dB" },      { "sourceHeight", 1.0f, "328.1 ft" }, { "listenerHeight", 0.0f, "0.0 ft" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (p, c.id, c.value), c.text) << c.id << " " << c.value;

    // Texts are never shortened, whatever length the host asks for.
    EXPECT_EQ (textOf (p, "distance", 1.0f, 3), "105600.0 ft");
    EXPECT_EQ (textOf (p, "gain", 0.01f, 3), "-140.0 dB");
}

TEST (Parameters, NamedFormattersClampAndNeverShowMinusZero)
{
    const struct
    {
        juce::String (*format) (float);
        float value;
        const char* text;
    } cases[] = {
        { FarsoundAudioProcessor::formatGainText, 0.0f, "-inf dB" },
        { FarsoundAudioProcessor::formatGainText, -0.3f, "-inf dB" },
        { FarsoundAudioProcessor::formatGainText, 1.7f, "20.0 dB" },
        { FarsoundAudioProcessor::formatGainText, 0.56233484f, "0.0 dB" },
        { FarsoundAudioProcessor::formatGainText, 0.5620f, "0.0 dB" },
        { FarsoundAudioProcessor::formatGainText, 0.0316227766f, "-100.0 dB" },
        { FarsoundAudioProcessor::formatHumidityText, 2.0f, "100.0 %" },
        { FarsoundAudioProcessor::formatHumidityText, -1.0f, "0.0 %" },
        { FarsoundAudioProcessor::formatDistanceAttText, -1.0f, "0.0 dB" },
        { FarsoundAudioProcessor::formatDryWetText, 3.0f, "100.0 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << c.value;
}

TEST (Parameters, ValuesAreClampedToTheRange)
{
    FarsoundAudioProcessor p;
    auto* gain = p.apvts.getParameter ("gain");
    gain->setValueNotifyingHost (1.5f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("gain")->load(), 1.0f);
    gain->setValueNotifyingHost (-0.5f);
    EXPECT_EQ (p.apvts.getRawParameterValue ("gain")->load(), 0.0f);
}
