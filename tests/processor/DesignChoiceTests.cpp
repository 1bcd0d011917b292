// The Classic/Precise choice in the saved state.
#include "ProcessorFixture.h"

#include <gtest/gtest.h>


using namespace testing_support;

namespace
{
constexpr float classic = 0.0f, precise = 1.0f;

float designOf (FarsoundAudioProcessor& p) { return p.apvts.getRawParameterValue ("design")->load(); }
} // namespace

TEST (DesignChoice, SavedWithTheStateAndOldStatesLoadAsClassic)
{
    FarsoundAudioProcessor a, b;
    setParam (a, "design", precise);
    juce::MemoryBlock block;
    a.getStateInformation (block);
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (designOf (b), 1.0f);

    // A project saved before the choice existed holds the six values only; it loads as Classic
    // even into an instance that was set to Precise.
    const juce::String old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Farsound><PARAM id=\"distance\" value=\"0.5\"/>"
                             "<PARAM id=\"gain\" value=\"0.6\"/></Farsound>";
    juce::MemoryBlock oldBlock;
    FarsoundAudioProcessor::copyXmlToBinary (*juce::parseXML (old), oldBlock);
    b.setStateInformation (oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ (designOf (b), 0.0f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("distance")->load(), 0.5f);
}
