#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace farsound::render
{
// Opens a render's input: the file input (WAV, AIFF or FLAC, by its extension), or, when input
// is no file, the WAV stream read from standard input. Returns an error, or nothing with reader
// set to audio the renderer takes (mono or stereo, with a sample rate).
juce::String openInput (const juce::File& input, const juce::MemoryBlock* standardInput,
                        std::unique_ptr<juce::AudioFormatReader>& reader);

// The same for a file's content held in memory, read as the file namedAs would be.
juce::String openInputData (const juce::File& namedAs, const juce::MemoryBlock& content,
                            std::unique_ptr<juce::AudioFormatReader>& reader);
} // namespace farsound::render
