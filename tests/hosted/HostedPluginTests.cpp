// The built Farsound.vst3, loaded through JUCE's VST3 hosting as a DAW loads it.

#include "dsp/Cascade.h"
#include "HostedPlugin.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/ClassicDesign.h"
#include "dsp/ParameterTable.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace farsound;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512, int channels = 2)
{
    auto result = hosting::loadPlugin (hosting::builtBundle(), rate, block, channels);
    EXPECT_NE (result.instance, nullptr) << result.error;
    return std::move (result.instance);
}

void setByName (juce::AudioPluginInstance& p, const char* name, float value)
{
    auto* param = hosting::findParameter (p, name);
    ASSERT_NE (param, nullptr) << name;
    param->setValueNotifyingHost (value);
}

juce::AudioBuffer<float> sine (double hz, double rate, int samples, int channels = 2, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return b;
}

// Processes a whole buffer in blocks of the given sizes (cycled).
void processInBlocks (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& audio, const std::vector<int>& sizes,
                      const std::function<void (int)>& beforeBlock = {})
{
    juce::MidiBuffer midi;
    int position = 0, index = 0;
    while (position < audio.getNumSamples())
    {
        const int n = juce::jmin (sizes[(size_t) index++ % sizes.size()], audio.getNumSamples() - position);
        if (beforeBlock)
            beforeBlock (position);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), position, n);
        p.processBlock (view, midi);
        position += n;
    }
}

// Exact response in dB at hz of the cascade the plug-in designs for these inputs.
double designedResponseDb (const DesignInputs& in, double hz, double rate)
{
    ClassicDesign d;
    designClassicCascade (in, rate, d, nullptr);
    return cascadeResponseDb (d.sections, hz, rate);
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (HostedPlugin, IdentityAsTheHostSeesIt)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, hosting::builtBundle().getFullPathName());
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Farsound");
    EXPECT_EQ (d.manufacturerName, "Quillon");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);

    auto p = load();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getName(), "Farsound");
    EXPECT_EQ (p->getLatencySamples(), 0);
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p->acceptsMidi());
}

TEST (HostedPlugin, ParametersInOrderWithDefaults)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    // Every row of the table, in its order, as the host sees it through the bundle (after them
    // the VST3 wrapper's own bypass).
    const auto& params = p->getParameters();
    const auto& rows = farsound::parameterRows();
    ASSERT_GE ((size_t) params.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        auto* param = params[(int) i];
        const auto text = row.isChoice() ? juce::String (row.choices[farsound::choiceIndex (row, row.defaultValue)])
                                         : juce::String (row.hostText (row.defaultValue));
        EXPECT_EQ (param->getName (100), row.name);
        EXPECT_NEAR (param->getDefaultValue(), row.defaultValue, 1e-6) << row.name;
        EXPECT_NEAR (param->getValue(), row.defaultValue, 1e-6) << row.name;
        EXPECT_EQ (param->getCurrentValueAsText(), text) << row.name;
        EXPECT_EQ (param->isAutomatable(), row.automatable) << row.name;
    }
    // The texts a user reads first, independently of the table.
    EXPECT_EQ (params[0]->getCurrentValueAsText(), "984.3 ft");
    EXPECT_EQ (params[5]->getCurrentValueAsText(), "0.0 dB");
}

TEST (HostedPlugin, BusLayouts)
{
    // The host asks the plug-in to take each layout (the VST3 bus arrangement call).
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        auto p = load();
        ASSERT_NE (p, nullptr);
        p->releaseResources();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->setBusesLayout (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
        EXPECT_EQ (p->getBusesLayout() == layout, c.accepted);
    }
}

TEST (HostedPlugin, SinesAreAttenuatedAsDesigned)
{
    constexpr double rate = 48000.0;
    const struct
    {
        double hz, targetTolerance;
    } cases[] = { { 1000.0, 0.6 }, { 5000.0, 1.2 } };
    for (const auto& c : cases)
    {
        auto p = load (rate);
        ASSERT_NE (p, nullptr);
        auto audio = sine (c.hz, rate, (int) rate);
        processInBlocks (*p, audio, { 512 });
        const double levelDb = juce::Decibels::gainToDecibels ((double) audio.getRMSLevel (0, (int) rate / 2, (int) rate / 2)
                                                               / (0.5 / std::sqrt (2.0)));

        const DesignInputs defaults { 0.31071383f, 0.625f, 0.7f, 1.0f };
        EXPECT_NEAR (levelDb, designedResponseDb (defaults, c.hz, rate), 0.05) << c.hz;
        bool saturated = false;
        EXPECT_NEAR (levelDb, -targetAttenuationDb (c.hz, 0.31071383f, 0.625f, 0.7f, 1.0f, farsound::designCapDb, saturated),
                     c.targetTolerance)
            << c.hz;
    }
}

TEST (HostedPlugin, FullyDryPassesAudioUnchanged)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    setByName (*p, "Dry/Wet", 0.0f);
    hosting::settle (*p, 48000.0, 512, 2);

    const auto original = sine (3000.0, 48000.0, 4800);
    auto audio = original;
    processInBlocks (*p, audio, { 512 });
    for (int i = 0; i < audio.getNumSamples(); ++i)
        ASSERT_NEAR (audio.getSample (1, i), original.getSample (1, i), 1e-4) << i;
}

TEST (HostedPlugin, DistanceRampStaysFiniteAndSmooth)
{
    // A fast sweep from 3 m to 2.3 km in two seconds. Where a redesign re-indexes the sections
    // (an anchor or a step appears or vanishes) a section continues from another shelf's
    // history, which leaves a small step: up to about 2.5 times the input's own largest step
    // on this sweep (without the state hand-over it was over 40 times, a loud click).
    constexpr double rate = 48000.0;
    auto p = load (rate);
    ASSERT_NE (p, nullptr);
    auto* distance = hosting::findParameter (*p, "Distance");
    ASSERT_NE (distance, nullptr);
    distance->setValueNotifyingHost (0.1f);
    hosting::settle (*p, rate, 512, 2);

    const auto input = sine (220.0, rate, (int) rate * 2);
    float inputJump = 0.0f, outputJump = 0.0f;
    for (int i = 1; i < input.getNumSamples(); ++i)
        inputJump = juce::jmax (inputJump, std::abs (input.getSample (0, i) - input.getSample (0, i - 1)));

    auto audio = input;
    processInBlocks (*p, audio, { 512 }, [&] (int position) {
        distance->setValueNotifyingHost (0.1f + 0.5f * (float) position / (float) audio.getNumSamples());
    });
    ASSERT_TRUE (allFinite (audio));
    for (int c = 0; c < 2; ++c)
        for (int i = 1; i < audio.getNumSamples(); ++i)
            outputJump = juce::jmax (outputJump, std::abs (audio.getSample (c, i) - audio.getSample (c, i - 1)));
    EXPECT_LE (outputJump, 3.0f * inputJump);
    EXPECT_LE (audio.getMagnitude (0, audio.getNumSamples()), 0.55f);
}

TEST (HostedPlugin, StateMovesBetweenInstances)
{
    auto a = load();
    auto b = load();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // Every parameter of the table: the choices at Precise, Delay and Grass.
    const float values[] = { 0.9f, 0.1f, 0.2f, 0.3f, 0.4f, 0.8f, 1.0f, 0.6f, 1.0f, 0.4f, 0.7f, 0.2f };
    static_assert (std::size (values) == farsound::numParameters);
    for (int i = 0; i < farsound::numParameters; ++i)
        a->getParameters()[i]->setValueNotifyingHost (values[i]);

    juce::MemoryBlock state;
    a->getStateInformation (state);
    b->setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < farsound::numParameters; ++i)
        EXPECT_NEAR (b->getParameters()[i]->getValue(), values[i], 1e-6) << i;
}

TEST (HostedPlugin, SampleRateAndBlockSizeMatrix)
{
    const std::vector<std::vector<int>> blockPatterns { { 1 }, { 64 }, { 512 }, { 4096 }, { 1, 700, 33, 4096, 128, 5 } };
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& pattern : blockPatterns)
        {
            const int maxBlock = *std::max_element (pattern.begin(), pattern.end());
            auto p = load (rate, maxBlock);
            ASSERT_NE (p, nullptr);
            setByName (*p, "Distance Att", 0.4f);
            auto audio = sine (1000.0, rate, pattern.size() == 1 && pattern[0] == 1 ? (int) (rate / 20) : (int) (rate / 4));
            processInBlocks (*p, audio, pattern, [&] (int position) {
                if (position % 4 == 0)
                    hosting::findParameter (*p, "Distance")->setValueNotifyingHost ((float) ((position / 997) % 100) / 100.0f);
            });
            EXPECT_TRUE (allFinite (audio)) << rate << " Hz, first block " << pattern[0];
        }
}
