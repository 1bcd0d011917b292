#pragma once

#include "JobDescription.h"
#include "RenderOptions.h"
#include "RenderPlan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace farsound::render
{
struct RenderSummary
{
    InputFacts input;
    double seconds = 0.0, sampleRate = 0.0; // of the output
    int channels = 0;
    float inputPeak = 0.0f, outputPeak = 0.0f;
    double speed = 0.0; // multiple of real time
    bool clipped = false;
    float lastLeftPeak = 0.0f, lastRightPeak = 0.0f; // the plug-in's peaks of the last block
    std::optional<float> startDistance;              // a moving source's normalised distance at the first sample
    std::optional<double> closestHeardSeconds;       // a pass-by's closest point, as its cue marker placed it
};

struct RenderResult
{
    bool ok = false;
    juce::String error;
    RenderSummary summary;
    juce::StringArray warnings;   // the input was cut short, the pass-by's closest point lies outside it
    juce::String droppedMetadata; // what the output's format cannot hold: "the bext chunk and 2 cue markers"
};

// Whether a job can be rendered as far as its paths and output format tell: an error, or empty.
juce::String checkJob (const RenderJob& job);
// Whether its output can be written with these options at this rate: an error, or empty.
juce::String checkOutput (const RenderJob& job, const RenderOptions& options, double sampleRate);

// Whether travel time can follow the job's source, on an input of this rate and length (none for
// a stream not read yet), in the air the job's settings give: an error, or empty. The render and
// --dry-run both refuse a source faster than half the speed of sound with it.
juce::String checkTravelSpeed (const RenderJob& job, double sampleRate, std::optional<juce::int64> length);

// Renders one job through a loaded plug-in instance, which is set up here for the input's
// channels and rate. A file output is written to a temporary file beside it and renamed when
// complete; standard output ("-") is written as the render goes. standardInput is the stream
// "-" reads, taken by the job that reads it. progress, when given, receives the number of output
// samples written since its last call.
RenderResult renderJob (const RenderJob& job, const RenderOptions& options, juce::AudioPluginInstance& plugin,
                        std::unique_ptr<juce::InputStream>* standardInput, const std::function<void (juce::int64)>& progress);
} // namespace farsound::render
