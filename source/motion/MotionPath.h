#pragma once

#include <optional>
#include <vector>

// Where a moving source is at each emitted sample, without JUCE: the distance a front end sends
// the engine as the source moves (the Python module; the renderer's SourcePath follows the same
// rules).
namespace farsound
{
// A distance over the samples of emission time. Points move piecewise-linearly, spread evenly
// over the length or at samples of their own (one point is a fixed distance); a pass-by follows
// sqrt(closest^2 + (v (t - t_closest))^2) over the length. Before the first and after the last
// point (or sample) the source stays where it was. Any thread; immutable once made.
class MotionPath
{
public:
    // Points spread evenly over length samples.
    MotionPath (std::vector<double> metres, long long length);
    // Points at these samples (rising, as many as the points).
    MotionPath (std::vector<double> metres, std::vector<double> samples);
    // A pass-by at metresPerSecond over length samples at sampleRate, closest (closestMetres) at
    // closestSample, which may lie outside the length (a partial pass-by).
    static MotionPath passBy (double metresPerSecond, double closestMetres, double sampleRate, long long length, double closestSample);

    double metresAt (double sample) const noexcept;
    bool moves() const noexcept { return isPassBy || points.size() > 1; }
    double largestMetres() const noexcept;
    double fastestMetresPerSample() const noexcept;

private:
    MotionPath() = default;

    std::vector<double> points, times;
    bool isPassBy = false;
    double metresPerSample = 0.0, closestMetres = 0.0, closestSample = 0.0;
    long long length = 0;
};
} // namespace farsound
