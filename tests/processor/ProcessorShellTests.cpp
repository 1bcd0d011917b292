#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layout (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout l;
    if (! in.isDisabled())
        l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorShell, IdentityAndHousekeeping)
{
    FarsoundAudioProcessor p;
    EXPECT_EQ (p.getName(), "Farsound");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "");
    p.changeProgramName (0, "x");
    EXPECT_EQ (p.getProgramName (0), "Default");

    EXPECT_STREQ (JucePlugin_Name, "Farsound");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Quillon");
    EXPECT_STREQ (JucePlugin_VersionString, "1.0.0");
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx");
    EXPECT_STREQ (JucePlugin_ManufacturerWebsite, "https://quillon.example");
    EXPECT_STREQ (JucePlugin_ManufacturerEmail, "farsound@quillon.example");
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x5156544d); // 'QVTM'
    EXPECT_EQ (JucePlugin_PluginCode, 0x46725364);       // 'FrSd'
}

TEST (ProcessorShell, BusesAreStereoInputAndOutput)
{
    FarsoundAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereo)
{
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false },
        { Set::discreteChannels (1), Set::discreteChannels (1), false },
    };
    FarsoundAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();

    EXPECT_FALSE (p.checkBusesLayoutSupported ({}));
}

TEST (ProcessorShell, StartsTransparentAt48kHz)
{
    FarsoundAudioProcessor p;
    EXPECT_EQ (p.getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (p.getCoeffUpdateCounter(), 0);
    EXPECT_EQ (p.leftPeak.load(), 0.0f);
    EXPECT_EQ (p.rightPeak.load(), 0.0f);
    for (const auto& row : p.filterSections)
        for (const auto& s : row)
        {
            EXPECT_EQ (s.b0, 1.0);
            EXPECT_EQ (s.b1 + s.b2 + s.a1 + s.a2 + s.s1 + s.s2, 0.0);
        }
}

TEST (ProcessorShell, EditorIsNeverNull)
{
    FarsoundAudioProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_NE (editor, nullptr);
}
