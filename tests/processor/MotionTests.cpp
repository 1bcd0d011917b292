// The plug-in's output, fingerprinted: at steady settings, and over the table of scenarios that
// the engine alone must match too.
#include "OutputScenarios.h"
#include "ProcessorFixture.h"
#include "SteadyOutputHash.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testing_support;

// Nothing moving: the output is what it was before Classic redesigns faded in (recorded then).
TEST (Motion, SteadySettingsKeepTheirOutput)
{
    const auto hash = steadyOutputHash();
    EXPECT_EQ (hash, 0x55281195ce8441dcull) << std::hex << hash;
}

// Every scenario of the table (moving and steady, both designs, each travel time, 8 to 192 kHz,
// mono and stereo, irregular blocks, switches while playing) gives the output it gave when the
// table was recorded. The travel delay's memory is serviced between blocks, as its timer would.
TEST (Motion, ScenariosKeepTheirOutput)
{
    struct ProcessorPlayer
    {
        std::unique_ptr<FarsoundAudioProcessor> p = std::make_unique<FarsoundAudioProcessor>();
        int channels = 2;

        void set (const std::array<float, farsound::numParameters>& values)
        {
            for (size_t i = 0; i < values.size(); ++i)
                setParam (*p, farsound::parameterRows()[i].id, values[i]);
        }
        void prepare (double rate, int numChannels, int largestBlock, const std::array<float, farsound::numParameters>& values)
        {
            channels = numChannels;
            if (channels == 1)
                p->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
            set (values);
            p->prepareToPlay (rate, largestBlock);
        }
        void block (float* const* data, int n, const std::array<float, farsound::numParameters>& values)
        {
            set (values);
            juce::AudioBuffer<float> b (data, channels, n);
            process (*p, b);
        }
        void afterBlock() { p->getTravelMemory().service(); }
    };
    CerrCapture quiet;
    const auto failures = scenarioMismatches ([] { return ProcessorPlayer {}; });
    EXPECT_TRUE (failures.empty()) << failures;
}
