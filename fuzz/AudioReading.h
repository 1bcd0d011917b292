#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace farsound::fuzzing
{
// Reads an opened input as a render does, in order in blocks of 512 frames: every frame of an
// input up to 8192 frames (as many as the fuzzer's largest inputs hold), and of a longer one the
// first 8192, so that a header promising hours of audio costs no more than a short file.
inline void readLikeARender (juce::AudioFormatReader& reader)
{
    constexpr int block = 512;
    constexpr juce::int64 readWhole = 8192;
    const int channels = (int) reader.numChannels;
    const auto length = reader.lengthInSamples;
    juce::AudioBuffer<float> buffer (channels, block);

    float peak = 0.0f;
    // False when reading failed, which ends a render.
    auto readAt = [&] (juce::int64 position) {
        const int n = (int) juce::jmin ((juce::int64) block, length - position);
        buffer.setSize (channels, n, false, false, true);
        if (! reader.read (&buffer, 0, n, position, true, true))
            return false;
        for (int c = 0; c < channels; ++c)
            peak = juce::jmax (peak, buffer.getMagnitude (c, 0, n));
        return true;
    };

    for (juce::int64 position = 0; position < juce::jmin (length, readWhole); position += block)
        if (! readAt (position))
            return;
}
} // namespace farsound::fuzzing
