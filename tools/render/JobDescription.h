#pragma once

#include "RenderPlan.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace farsound::render
{
// What is known of an input before it renders.
struct InputFacts
{
    double sampleRate = 0.0;
    int channels = 0;
    std::optional<juce::int64> length; // in samples; none for a stream, until it has ended
    juce::String format;               // "24-bit WAV", "32-bit float WAV"
};

// The facts of an opened input.
InputFacts factsOf (const juce::AudioFormatReader& reader, bool lengthKnown);

// What a job renders, in lines for --dry-run and --verbose: the input and the output; the
// settings in both unit systems (the distance or the path and a pass-by's closest point,
// temperature, humidity, dry/wet, the level drop, gain, design, altitude); with --travel-time the speed of sound, the range of delays
// and of Doppler factors; the air path's attenuation at 1, 4 and 10 kHz. input is null for
// standard input that has not been read. A pass-by's cue marker is looked up first (placePassBy).
juce::String describeJob (const RenderJob& job, const RenderOptions& options, const InputFacts* input);
} // namespace farsound::render
