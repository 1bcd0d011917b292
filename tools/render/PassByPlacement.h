#pragma once

#include "RenderPlan.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

// Where a pass-by's closest point falls in the input: at the middle, or heard at a time the
// command line gives, in seconds or as a cue marker of a WAV input (a moment on the picture).
namespace farsound::render
{
// A cue marker of a WAV input: its label (empty when it has none) and its sample.
struct CueMarker
{
    juce::String name;
    juce::int64 sample = 0;
};

// The cue markers JUCE's WAV reader found, in the order the file lists them. Any thread.
std::vector<CueMarker> cueMarkersOf (const juce::StringPairArray& wavMetadata);

// Looks the job's cue marker up in its opened input and gives the pass-by that marker's time.
// An error when the input is no WAV or has no marker of that name (the error lists those it
// has); nothing to do without a cue. Any thread.
juce::String placePassBy (RenderJob& job, const juce::AudioFormatReader& input);

// When the source is closest on the path the plug-in is sent, in samples of the input: at the
// middle without a time; with one, heard then, so with travel time emitted the travel time over
// the closest distance earlier (in the job's air). For a job with a pass-by. Any thread.
double closestEmittedSample (const RenderJob& job, double sampleRate, juce::int64 length);

// A pass-by's closest point as it is heard and as it is emitted (earlier by the travel time when
// the job has one), in seconds; none without a pass-by, or for one at the middle of an input of
// unknown length. Any thread.
struct ClosestPoint
{
    double heardSeconds = 0.0, emittedSeconds = 0.0;
};
std::optional<ClosestPoint> closestPointOf (const RenderJob& job, double sampleRate, std::optional<juce::int64> length);

// A warning when the closest point is heard before the input's start or after its end (the
// output holds part of the pass-by), or empty. Any thread.
juce::String partialPassByWarning (const RenderJob& job, double sampleRate, juce::int64 length);
} // namespace farsound::render
