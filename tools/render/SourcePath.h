#pragma once

#include "motion/MotionPath.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Where a moving source is at each emitted sample: the distance the renderer automates.
namespace farsound::render
{
// A straight line at constant speed past the listener: closest at the middle of the file, or
// heard closest at a time of the input's, given in seconds or as one of its cue markers.
struct PassBy
{
    double metresPerSecond = 0.0;
    double closestMetres = 0.0;
    std::optional<double> heardAtSeconds; // none: closest at the middle (until a cue is looked up)
    juce::String heardAtCue;              // the cue marker's name; empty when none was named
};

// A distance over the samples of emission time: the JUCE-free MotionPath (which the Python
// module follows too) made from the renderer's job. Points move piecewise-linearly, spread
// evenly over the file or at times of their own (one point is a fixed distance); a pass-by
// follows sqrt(closest^2 + (v (t - t_closest))^2) over the file. Before the first and after the
// last point (or sample) the source stays where it was.
class SourcePath
{
public:
    // Points spread evenly over length samples.
    SourcePath (std::vector<double> metres, juce::int64 length) : path (std::move (metres), (long long) length) {}
    // Points at these samples (rising).
    SourcePath (std::vector<double> metres, std::vector<double> samples) : path (std::move (metres), std::move (samples)) {}
    // A pass-by over length samples at sampleRate, closest at closestSample (which may lie outside
    // the file: a partial pass-by).
    SourcePath (const PassBy& passBy, double sampleRate, juce::int64 length, double closestSample)
        : path (MotionPath::passBy (passBy.metresPerSecond, passBy.closestMetres, sampleRate, (long long) length, closestSample))
    {}

    double metresAt (double sample) const noexcept { return path.metresAt (sample); }
    bool moves() const noexcept { return path.moves(); }
    double largestMetres() const noexcept { return path.largestMetres(); }
    double fastestMetresPerSample() const noexcept { return path.fastestMetresPerSample(); }

private:
    MotionPath path;
};
} // namespace farsound::render
