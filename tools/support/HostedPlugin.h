#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads a built Farsound bundle (VST3 or LV2) through JUCE's plug-in hosting, the path a DAW
// takes.
namespace farsound::hosting
{
struct LoadResult
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // set when instance is null
};

// The bundles this build tree produced, or an empty File when they are not known.
juce::File builtBundle();
juce::File builtLv2Bundle();

// Where a Farsound.vst3 is looked for when none is named, in order: this build's bundle (while
// the build tree still has it), then home/.vst3, root/usr/local/lib/vst3, root/usr/lib/vst3.
juce::Array<juce::File> bundleSearchPlaces (const juce::File& built, const juce::File& home, const juce::File& root);
juce::Array<juce::File> bundleSearchPlaces(); // this build, the user's home, the file system's root

struct FoundBundle
{
    juce::File bundle;  // empty when none was found
    juce::String error; // then: every place tried
};
FoundBundle findBundle (const juce::Array<juce::File>& places);

// Creates an instance of a .vst3 or .lv2 bundle with the given channel count (1 or 2, in and
// out), prepared to play.
LoadResult loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, int channels);

// Lays an instance out for channels (1 or 2, in and out) and prepares it for the rate; returns
// an error when the plug-in refuses the layout.
juce::String prepareForChannels (juce::AudioPluginInstance&, double sampleRate, int blockSize, int channels);

// Lays an instance out for an input of inputChannels (1 or 2) and prepares it: as many channels
// in and out, or, for a mono input the plug-in refuses (an LV2 bundle's ports are fixed: stereo),
// stereo, which the caller feeds the mono input on both sides and keeps the left output of (the
// plug-in processes each channel alone, so that is what the mono layout gives). Returns the
// channels the plug-in processes, or 0 with error set. The thread that owns the instance.
int prepareForInput (juce::AudioPluginInstance&, double sampleRate, int blockSize, int inputChannels, juce::String& error);

// The hosted parameter with this ID or name ("distance" or "Distance", ...), or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& idOrName);

// Delivers pending parameter changes with one silent block, then prepares the plug-in again so
// that processing starts from those values instead of ramping to them.
void settle (juce::AudioPluginInstance&, double sampleRate, int blockSize, int channels);
} // namespace farsound::hosting
