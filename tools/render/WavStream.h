#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace farsound::render
{
// Whether a WAV audio length is one that writers put in a header they cannot finish, a stream's:
// 0, 0xFFFFFFFF (ffmpeg, this renderer) or sox's 0x7FFFF000 rounded down to whole frames of
// bytesPerFrame (0x7FFFEFFC for 24-bit stereo); 2^64 - 1 in an RF64 ds64 chunk.
bool isUnknownWavLength (juce::uint64 bytes, int bytesPerFrame) noexcept;

// Why a WAV input of this encoding (unsupportedWavEncoding's name for it) is not rendered.
juce::String unsupportedEncodingError (const juce::String& encoding);

// A WAV stream read in order as it arrives (standard input), in bounded memory. JUCE's WAV reader
// takes the format and the metadata from the header; the samples are converted exactly as it
// converts a file's, so a stream renders as its file would. The length is the header's, or,
// when the header cannot know it, the largest there is; either way it becomes what arrived
// when the stream ends sooner.
class WavStreamReader : public juce::AudioFormatReader
{
public:
    // Reads the header from stream (which it takes over): an error naming it "standard input",
    // or empty with reader set. Of the chunks before the audio, those JUCE reads the format and
    // metadata from are kept (up to 4 MB), the others skipped.
    static juce::String open (std::unique_ptr<juce::InputStream> stream, std::unique_ptr<WavStreamReader>& reader);

    // Reads on from where the last read ended (a stream cannot go back); false otherwise.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

    // The frames the header promised, when it said; whether the stream has ended.
    std::optional<juce::int64> promisedFrames() const noexcept { return promised; }
    bool hasEnded() const noexcept { return ended; }

private:
    WavStreamReader (juce::InputStream* stream, const juce::AudioFormatReader& format, std::optional<juce::uint64> audioBytes);

    int bytesPerFrame, framesPerRead;
    std::optional<juce::int64> promised;
    juce::int64 next = 0;
    bool ended = false;
    juce::HeapBlock<char> bytes;
};
} // namespace farsound::render
