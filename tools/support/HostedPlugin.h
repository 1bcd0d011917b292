#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads a built Farsound.vst3 bundle through JUCE's VST3 hosting, the path a DAW takes.
namespace farsound::hosting
{
struct LoadResult
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // set when instance is null
};

// The bundle this build tree produced, or an empty File when it is not known.
juce::File builtBundle();

// First the bundle of this build, then ~/.vst3/Farsound.vst3.
juce::File defaultBundle();

// Creates an instance with the given channel count (1 or 2, in and out), prepared to play.
LoadResult loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, int channels);

// The hosted parameter with this ID or name ("distance" or "Distance", ...), or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& idOrName);

// Delivers pending parameter changes with one silent block, then prepares the plug-in again so
// that processing starts from those values instead of ramping to them.
void settle (juce::AudioPluginInstance&, double sampleRate, int blockSize, int channels);
} // namespace farsound::hosting
