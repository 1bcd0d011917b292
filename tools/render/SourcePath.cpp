#include "SourcePath.h"

#include <algorithm>
#include <cmath>

namespace farsound::render
{
SourcePath::SourcePath (std::vector<double> metres, juce::int64 lengthInSamples)
    : points (std::move (metres)), length (lengthInSamples)
{
    if (points.empty())
        points.push_back (0.0);
}

double SourcePath::segmentLength() const noexcept
{
    return points.size() > 1 ? (double) juce::jmax ((juce::int64) 1, length - 1) / (double) (points.size() - 1) : 1.0;
}

double SourcePath::metresAt (double sample) const noexcept
{
    if (points.size() == 1)
        return points.front();
    const double s = std::clamp (sample / segmentLength(), 0.0, (double) (points.size() - 1));
    const auto i = std::min ((size_t) s, points.size() - 2);
    return points[i] + (s - (double) i) * (points[i + 1] - points[i]);
}

double SourcePath::largestMetres() const noexcept
{
    return *std::max_element (points.begin(), points.end());
}

double SourcePath::fastestMetresPerSample() const noexcept
{
    double fastest = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        fastest = std::max (fastest, std::abs (points[i] - points[i - 1]) / segmentLength());
    return fastest;
}
} // namespace farsound::render
