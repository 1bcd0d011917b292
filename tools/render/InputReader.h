#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace farsound::render
{
// Opens a render's input: the file input (WAV, AIFF or FLAC, by its extension), or, when input
// is no file, the WAV stream on standardInput, which it takes. A stream is read as it arrives,
// unless lengthNeeded: then it is stored whole in a temporary file first. Returns an error, or
// nothing with reader set to audio the renderer takes (mono or stereo, with a sample rate).
// warning, when given, receives a note that the input is shorter than its header promises (the
// length is then what it holds).
juce::String openInput (const juce::File& input, std::unique_ptr<juce::InputStream>* standardInput, bool lengthNeeded,
                        std::unique_ptr<juce::AudioFormatReader>& reader, juce::String* warning = nullptr);

// The same for a file's content held in memory, read as the file namedAs would be.
juce::String openInputData (const juce::File& namedAs, const juce::MemoryBlock& content, std::unique_ptr<juce::AudioFormatReader>& reader,
                            juce::String* warning = nullptr);

// Sets a WAV or AIFF reader's length to the audio its content holds, when that is less than the
// header promises (a cut recording), or when the header says the length is unknown (a stream
// saved as it was written). Returns a warning for the first (naming the input name), or empty.
juce::String fitLengthToContent (juce::AudioFormatReader& reader, juce::InputStream& content, const juce::String& name);

// Once a stream has been read to its end: a warning when it held less than its header promised.
juce::String streamShortfall (const juce::AudioFormatReader& reader, const juce::String& name);
} // namespace farsound::render
