#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The production metadata of a WAV input, carried into a WAV output: what JUCE's WAV reader reads
// from it (the bext chunk's description, originator, dates, time reference and coding history;
// cue points and their labels; the INFO list), and the input's iXML chunk whole, unchanged, so
// markers stay at their places in the input's timeline. The bext chunk's UMID and loudness fields are not kept: JUCE
// reads neither, and the loudness no longer describes the rendered sound.
namespace farsound::render
{
// The input's metadata when it is a WAV's, otherwise none.
juce::StringPairArray wavMetadata (const juce::AudioFormatReader& input);

// The chunks JUCE's WAV writer makes of it, whole, for the renderer's own writer to place before
// the audio.
juce::MemoryBlock wavMetadataChunks (const juce::StringPairArray& metadata);

// What an output that cannot hold it drops, for a note: "the bext chunk and 2 cue markers", or
// empty when it holds neither.
juce::String productionMetadataText (const juce::StringPairArray& metadata);
} // namespace farsound::render
