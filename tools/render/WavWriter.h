#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace farsound::render
{
// WAV where JUCE's writer falls short of what other tools write and read:
// - 32-bit float with the 18-byte format chunk (format 3, no extension) and a fact chunk, as sox
//   and libsndfile write it; sox warns about the 16-byte format chunk JUCE writes, and about the
//   extensible form as well;
// - a stream, which cannot go back to finish its header: RIFF and data lengths of 0xFFFFFFFF,
//   "unknown", the form ffmpeg writes to a pipe.
// Samples are converted exactly as JUCE's WAV writer converts them. A file beyond 4 GB becomes
// RF64: the JUNK chunk after WAVE keeps room for its ds64 chunk.
class WavWriter : public juce::AudioFormatWriter
{
public:
    // Takes over destination. bits: 16, 24 or 32 (float). chunks: whole chunks (metadata) placed
    // before the audio. A stream gets the header of unknown length; a file's header is finished
    // when the writer is deleted.
    WavWriter (juce::OutputStream* destination, double sampleRate, int channels, int bits, juce::MemoryBlock chunks, bool stream);
    ~WavWriter() override;

    bool write (const int** samples, int numSamples) override;

private:
    juce::MemoryBlock extraChunks, converted;
    juce::uint64 frames = 0;
    bool stream;
    bool failed = false;
};

// The header of such a WAV up to the first audio byte: with the number of frames once they are
// written (a file), or of unknown length (no frames: a stream).
juce::MemoryBlock wavHeader (int channels, double sampleRate, int bits, const juce::MemoryBlock& chunks,
                             std::optional<juce::uint64> frames);
} // namespace farsound::render
