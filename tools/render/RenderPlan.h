#pragma once

#include "RenderOptions.h"
#include "SourcePath.h"
#include "dsp/Travel.h"

#include <vector>

namespace farsound::render
{
// One output to render: an input, where the result goes and the settings for it.
struct RenderJob
{
    juce::String inputName;  // as given, for messages; "-" for standard input
    juce::File input;        // empty for standard input
    juce::String outputName; // "-" for standard output
    juce::File output;       // empty for standard output
    juce::String format;     // wav, aiff or flac
    ParameterSettings parameters;
    std::vector<float> path;         // normalised distances the source moves through; empty: it stays
    std::vector<double> pathSeconds; // the path's times; empty: evenly over the file
    std::optional<PassBy> passBy;
};

// Where the job's source is over the input's samples: a pass-by (its cue marker looked up first:
// placePassBy), points at their times or spread over the input, or one distance (the job's, else
// the plug-in's, pluginDistance).
SourcePath sourcePathOf (const RenderJob& job, float pluginDistance, double sampleRate, juce::int64 length);

// The job's travel time (off unless asked for).
Travel travelOf (const RenderJob& job);

// Whether the job needs the input's length before its first sample: a source moving over the
// whole input, a pass-by over it, or a travel time's tail.
bool needsInputLength (const RenderJob& job);

// The outputs the options ask for: one per input, or one per input and ladder distance in the
// output folder, named <stem>.<ext> or <stem>@<distance>.<ext> (ladderFileName).
std::vector<RenderJob> planJobs (const RenderOptions& options);

// Whether two paths name one file (through "..", links), as far as the file system tells.
bool sameFile (const juce::File& a, const juce::File& b);

// An input or a ladder distance given twice (their outputs would be one file): "in.wav is given
// twice", "30m is given twice in --distances"; or empty.
juce::String findRepeatedArgument (const RenderOptions& options);

// Two jobs that would write the same output (two inputs of one stem into one folder): a
// message naming both inputs and the output, or empty when every output is distinct.
juce::String findOutputCollision (const std::vector<RenderJob>& jobs);

// The sample format an output gets without --bits: 32-bit float WAV, 24-bit AIFF and FLAC.
int defaultBits (const juce::String& format);

// The format named by a file's extension (wav, aiff, flac), or empty.
juce::String formatOfFile (const juce::String& fileName);
} // namespace farsound::render
