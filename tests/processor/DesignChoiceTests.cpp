// The Classic/Precise choice, the altitude, the travel time, the ground and the heights in the
// saved state.
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
constexpr float classic = 0.0f, precise = 1.0f;

float designOf (FarsoundAudioProcessor& p) { return p.apvts.getRawParameterValue ("design")->load(); }
} // namespace

TEST (DesignChoice, SavedWithTheStateAndOldStatesLoadAsClassicAtSeaLevelWithoutTravel)
{
    FarsoundAudioProcessor a, b;
    setParam (a, "design", precise);
    setParam (a, "altitude", 0.4f);
    setParam (a, "travel", 1.0f); // Delay
    juce::MemoryBlock block;
    a.getStateInformation (block);
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (designOf (b), 1.0f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("altitude")->load(), 0.4f);
    EXPECT_EQ (b.chosenTravel(), farsound::Travel::delay);

    // A project saved before the choice, the altitude and the travel time existed holds the six
    // values only; it loads as Classic at sea level with travel off even into an instance set to
    // Precise at 3600 m with the Delay travel.
    const juce::String old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Farsound><PARAM id=\"distance\" value=\"0.5\"/>"
                             "<PARAM id=\"gain\" value=\"0.6\"/></Farsound>";
    juce::MemoryBlock oldBlock;
    FarsoundAudioProcessor::copyXmlToBinary (*juce::parseXML (old), oldBlock);
    b.setStateInformation (oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ (designOf (b), 0.0f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("altitude")->load(), 0.0f);
    EXPECT_EQ (b.chosenTravel(), farsound::Travel::off);
    EXPECT_EQ (b.apvts.getRawParameterValue ("distance")->load(), 0.5f);
}

TEST (DesignChoice, TheGroundAndHeightsAreSavedAndOlderStatesLoadWithTheGroundOff)
{
    FarsoundAudioProcessor a, b;
    setParam (a, "ground", 0.4f); // Grass
    setParam (a, "sourceHeight", 0.7f);
    setParam (a, "listenerHeight", 0.2f);
    juce::MemoryBlock block;
    a.getStateInformation (block);
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (b.apvts.getRawParameterValue ("ground")->load(), 2.0f);
    EXPECT_EQ (b.apvts.getParameter ("sourceHeight")->getValue(), 0.7f);
    EXPECT_EQ (b.apvts.getParameter ("listenerHeight")->getValue(), 0.2f);

    // A project of the nine parameters before the ground existed: every value it holds comes
    // back, and the ground is Off at the default heights, whatever the instance had.
    const juce::String old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Farsound>"
                             "<PARAM id=\"distance\" value=\"0.5\"/><PARAM id=\"temperature\" value=\"0.25\"/>"
                             "<PARAM id=\"humidity\" value=\"0.3\"/><PARAM id=\"distanceAtt\" value=\"0.5\"/>"
                             "<PARAM id=\"dryWet\" value=\"0.75\"/><PARAM id=\"gain\" value=\"0.6\"/>"
                             "<PARAM id=\"design\" value=\"1.0\"/><PARAM id=\"altitude\" value=\"0.2\"/>"
                             "<PARAM id=\"travel\" value=\"2.0\"/></Farsound>";
    juce::MemoryBlock oldBlock;
    FarsoundAudioProcessor::copyXmlToBinary (*juce::parseXML (old), oldBlock);
    b.setStateInformation (oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ (b.apvts.getRawParameterValue ("ground")->load(), 0.0f);
    EXPECT_EQ (b.apvts.getParameter ("sourceHeight")->getValue(), farsound::defaultOf (farsound::Parameter::sourceHeight));
    EXPECT_EQ (b.apvts.getParameter ("listenerHeight")->getValue(), farsound::defaultOf (farsound::Parameter::listenerHeight));
    EXPECT_EQ (b.apvts.getRawParameterValue ("temperature")->load(), 0.25f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("altitude")->load(), 0.2f);
    EXPECT_EQ (designOf (b), 1.0f);
    EXPECT_EQ (b.chosenTravel(), farsound::Travel::delay);
}
