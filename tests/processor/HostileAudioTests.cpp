// Audio that hosts and users throw at the plug-in: non-finite samples, huge and tiny values,
// parameters jumping, extreme sample rates.

#include "ProcessorFixture.h"
#include "dsp/ParameterTable.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
bool allFinite (const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = from; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, int seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random r (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, amplitude * (2.0f * r.nextFloat() - 1.0f));
    return b;
}
} // namespace

TEST (HostileAudio, NonFiniteInputDoesNotPoisonTheCascade)
{
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    for (const float bad : poison)
        for (const int channels : { 1, 2 })
        {
            FarsoundAudioProcessor p;
            if (channels == 1)
                ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
            p.prepareToPlay (48000.0, 256);
            auto b = noise (channels, 256, 0.5f, 1);
            b.setSample (0, 100, bad);
            process (p, b);

            // The bad sample leaves as silence, the output stays finite, also across redesigns.
            EXPECT_TRUE (allFinite (b)) << bad << " " << channels;
            EXPECT_EQ (b.getSample (0, 100), 0.0f) << bad << " " << channels;
            auto next = noise (channels, 4096, 0.5f, 2);
            process (p, next);
            EXPECT_TRUE (allFinite (next)) << bad << " " << channels;
            EXPECT_GT (next.getMagnitude (0, 4096), 0.01f);
        }
}

TEST (HostileAudio, HugeAndTinyInputsStayFinite)
{
    for (const float amplitude : { 1.0e30f, 1.0e-40f, 1.0e-30f })
    {
        FarsoundAudioProcessor p;
        setParam (p, "distance", 0.7f);
        setParam (p, "gain", 1.0f);
        p.prepareToPlay (48000.0, 512);
        for (int block = 0; block < 20; ++block)
        {
            auto b = noise (2, 512, amplitude, block);
            process (p, b);
            ASSERT_TRUE (allFinite (b)) << amplitude;
        }
    }
}

TEST (HostileAudio, ParametersJumpingEveryBlockForAMinute)
{
    FarsoundAudioProcessor p;
    p.prepareToPlay (48000.0, 480);
    juce::Random r (7);
    for (int block = 0; block < 6000; ++block) // 60 s at 48 kHz
    {
        for (const auto& row : farsound::parameterRows())
            if (row.automatable)
                setParam (p, row.id, (block + r.nextInt (2)) % 2 == 0 ? 0.0f : 1.0f);
        auto b = noise (2, 480, 0.8f, block);
        process (p, b);
        ASSERT_TRUE (allFinite (b)) << "block " << block;
    }
}

TEST (HostileAudio, SampleRatesFrom8kHzTo384kHz)
{
    for (const double rate : { 8000.0, 11025.0, 22050.0, 44100.0, 88200.0, 176400.0, 384000.0 })
    {
        // Steady settings: the cascade only cuts.
        FarsoundAudioProcessor p;
        setParam (p, "distance", 0.45f);
        p.prepareToPlay (rate, 512);
        for (int block = 0; block < 20; ++block)
        {
            auto b = noise (2, 512, 0.5f, block);
            process (p, b);
            ASSERT_TRUE (allFinite (b)) << rate;
            ASSERT_LT (b.getMagnitude (0, 512), 0.75f) << rate;
        }

        // The distance swept across its whole range.
        for (int block = 0; block < 40; ++block)
        {
            setParam (p, "distance", (float) block / 40.0f);
            auto b = noise (2, 512, 0.5f, block);
            process (p, b);
            ASSERT_TRUE (allFinite (b)) << rate;
        }
    }
}
