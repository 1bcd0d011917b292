#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace farsound
{
// A writer of the given format onto stream (which it takes over), or null when the format
// cannot write these settings; the stream is then deleted. 32-bit WAV is floating point.
// metadata: as the format's reader gives it (for WAV: bext, cue points, ...).
std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream,
                                                            double sampleRate, int channels, int bits,
                                                            const juce::StringPairArray& metadata = {});
} // namespace farsound
