/*
 * Gives a moving source's distance in metres at any sample of emission time: between points it
 * interpolates linearly by their sample times, and for a pass-by it takes the hypotenuse of the
 * closest distance and the distance covered along the line since the closest sample. The
 * constructors fill the points, times or pass-by; metresAt, largestMetres and
 * fastestMetresPerSample only read them.
 */
#include "SourcePath.h"

#include <algorithm>
#include <cmath>

namespace farsound::render
{
SourcePath::SourcePath (std::vector<double> metres, juce::int64 lengthInSamples) : points (std::move (metres)), length (lengthInSamples)
{
    if (points.empty())
        points.push_back (0.0);
    // Three points over 101 samples give a segment of 100 / 2 = 50, so the times are 0, 50 and
    // 100, with the last point on the last sample.
    const double segment = points.size() > 1 ? (double) juce::jmax ((juce::int64) 1, length - 1) / (double) (points.size() - 1) : 1.0;
    for (size_t i = 0; i < points.size(); ++i)
        times.push_back ((double) i * segment);
}

SourcePath::SourcePath (std::vector<double> metres, std::vector<double> samples) : points (std::move (metres)), times (std::move (samples))
{
    // With empty points or counts that disagree, the times are dropped and the points are spread
    // evenly again, with length 0.
    if (points.empty() || points.size() != times.size())
        *this = SourcePath (points, 0);
}

SourcePath::SourcePath (const PassBy& p, double sampleRate, juce::int64 lengthInSamples, double closestSample)
    : passBy (PassBy { p.metresPerSecond / sampleRate, p.closestMetres, {}, {} }), closest (closestSample), length (lengthInSamples)
{}

double SourcePath::metresAt (double sample) const noexcept
{
    if (passBy.has_value())
    {
        const double last = (double) juce::jmax ((juce::int64) 0, length - 1);
        // The clamp holds the source at its ends before the first and after the last sample.
        const double along = passBy->metresPerSecond * (std::clamp (sample, 0.0, last) - closest);
        return std::sqrt (passBy->closestMetres * passBy->closestMetres + along * along);
    }
    if (points.size() == 1 || sample <= times.front())
        return points.front();
    if (sample >= times.back())
        return points.back();
    // Here sample lies strictly inside the times, so next is at least 1; with times 0, 50, 100 and
    // sample 75, next is 2 and t is 0.5.
    const auto next = (size_t) (std::upper_bound (times.begin(), times.end(), sample) - times.begin());
    const double t = (sample - times[next - 1]) / (times[next] - times[next - 1]);
    return points[next - 1] + t * (points[next] - points[next - 1]);
}

double SourcePath::largestMetres() const noexcept
{
    if (passBy.has_value())
        return std::max (metresAt (0.0), metresAt ((double) length));
    return *std::max_element (points.begin(), points.end());
}

double SourcePath::fastestMetresPerSample() const noexcept
{
    // A pass-by's distance changes at most at the speed along the line, approached at its ends.
    if (passBy.has_value())
        return passBy->metresPerSecond;
    double fastest = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        fastest = std::max (fastest, std::abs (points[i] - points[i - 1]) / juce::jmax (1.0, times[i] - times[i - 1]));
    return fastest;
}
} // namespace farsound::render
