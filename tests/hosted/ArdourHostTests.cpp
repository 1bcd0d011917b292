// The built Farsound.vst3 as Ardour 7.3 drives it on a mono track. JUCE's VST3 hosting names
// itself to the plug-in by its executable's name, so this executable is named after Ardour.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

using namespace farsound;

TEST (ArdourHost, MonoTrackRunsThroughTheLeftChannel)
{
    auto loaded = hosting::loadPlugin (hosting::builtBundle(), 48000.0, 512, 2);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    // Ardour 7.3's requests for a mono track with strict I/O: stereo in with mono out, or mono
    // throughout. Both are refused, so the plug-in stays at the two channels Ardour passes.
    using Set = juce::AudioChannelSet;
    plugin.releaseResources();
    for (const auto& [in, out] : { std::pair { Set::stereo(), Set::mono() }, std::pair { Set::mono(), Set::mono() } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_FALSE (plugin.setBusesLayout (layout)) << in.getDescription() << " -> " << out.getDescription();
    }
    EXPECT_EQ (plugin.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin.getMainBusNumOutputChannels(), 2);
    plugin.prepareToPlay (48000.0, 512);

    // The track's signal on the left input, the right input silent; processed as a stereo
    // track with the signal on both sides, the left output must be the same.
    auto sine = [] (int channels) {
        juce::AudioBuffer<float> b (2, 48000);
        b.clear();
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / 48000.0));
        return b;
    };
    auto process = [] (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& audio) {
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, juce::jmin (512, audio.getNumSamples() - start));
            p.processBlock (block, midi);
        }
    };
    auto mono = sine (1);
    process (plugin, mono);

    auto stereoTrack = hosting::loadPlugin (hosting::builtBundle(), 48000.0, 512, 2);
    ASSERT_NE (stereoTrack.instance, nullptr) << stereoTrack.error;
    auto stereo = sine (2);
    process (*stereoTrack.instance, stereo);

    EXPECT_GT (mono.getRMSLevel (0, 0, 48000), 0.3f);
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
    EXPECT_EQ (mono.getMagnitude (1, 0, 48000), 0.0f);
}
