// The Classic/Precise choice and the altitude in the saved state.
#include "ProcessorFixture.h"

#include <gtest/gtest.h>


using namespace testing_support;

namespace
{
constexpr float classic = 0.0f, precise = 1.0f;

float designOf (FarsoundAudioProcessor& p) { return p.apvts.getRawParameterValue ("design")->load(); }
} // namespace

TEST (DesignChoice, SavedWithTheStateAndOldStatesLoadAsClassicAtSeaLevel)
{
    FarsoundAudioProcessor a, b;
    setParam (a, "design", precise);
    setParam (a, "altitude", 0.4f);
    juce::MemoryBlock block;
    a.getStateInformation (block);
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (designOf (b), 1.0f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("altitude")->load(), 0.4f);

    // A project saved before the choice and the altitude existed holds the six values only; it
    // loads as Classic at sea level even into an instance set to Precise at 3600 m.
    const juce::String old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Farsound><PARAM id=\"distance\" value=\"0.5\"/>"
                             "<PARAM id=\"gain\" value=\"0.6\"/></Farsound>";
    juce::MemoryBlock oldBlock;
    FarsoundAudioProcessor::copyXmlToBinary (*juce::parseXML (old), oldBlock);
    b.setStateInformation (oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ (designOf (b), 0.0f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("altitude")->load(), 0.0f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("distance")->load(), 0.5f);
}
