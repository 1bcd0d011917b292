#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Where a moving source is at each emitted sample: the distance the renderer automates.
namespace farsound::render
{
// A distance that moves piecewise-linearly through points spread evenly over length samples of
// emission time; one point is a fixed distance. Before the first and after the last sample the
// source stays where it was.
class SourcePath
{
public:
    SourcePath (std::vector<double> metres, juce::int64 length);

    double metresAt (double sample) const noexcept;
    double largestMetres() const noexcept;
    double fastestMetresPerSample() const noexcept;

private:
    double segmentLength() const noexcept;
    std::vector<double> points;
    juce::int64 length;
};
} // namespace farsound::render
