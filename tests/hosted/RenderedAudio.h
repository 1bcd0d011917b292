#pragma once

#include "InputReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

// Rendered files read back as the renderer reads its inputs, and compared.
namespace farsound::testing
{
// The audio of a file; a WAV stream saved to a file is as long as what it holds. Empty when the
// file cannot be read.
inline juce::AudioBuffer<float> readAll (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (farsound::render::openInput (file, nullptr, false, reader).isNotEmpty())
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Whether two files hold the same samples, bit for bit (and some).
inline bool sameAudio (const juce::File& a, const juce::File& b)
{
    const auto x = readAll (a), y = readAll (b);
    if (x.getNumChannels() != y.getNumChannels() || x.getNumSamples() != y.getNumSamples() || x.getNumSamples() == 0)
        return false;
    for (int c = 0; c < x.getNumChannels(); ++c)
        if (std::memcmp (x.getReadPointer (c), y.getReadPointer (c), sizeof (float) * (size_t) x.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace farsound::testing
