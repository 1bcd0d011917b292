#include "motion/MotionPath.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
MotionPath::MotionPath (std::vector<double> metres, long long lengthInSamples) : points (std::move (metres)), length (lengthInSamples)
{
    if (points.empty())
        points.push_back (0.0);
    const double segment = points.size() > 1 ? (double) std::max (1LL, length - 1) / (double) (points.size() - 1) : 1.0;
    for (size_t i = 0; i < points.size(); ++i)
        times.push_back ((double) i * segment);
}

MotionPath::MotionPath (std::vector<double> metres, std::vector<double> samples) : points (std::move (metres)), times (std::move (samples))
{
    if (points.empty() || points.size() != times.size())
        *this = MotionPath (points, 0);
}

MotionPath MotionPath::passBy (double metresPerSecond, double closest, double sampleRate, long long lengthInSamples, double atSample)
{
    MotionPath path;
    path.isPassBy = true;
    path.metresPerSample = metresPerSecond / sampleRate;
    path.closestMetres = closest;
    path.closestSample = atSample;
    path.length = lengthInSamples;
    return path;
}

double MotionPath::metresAt (double sample) const noexcept
{
    if (isPassBy)
    {
        const double last = (double) std::max (0LL, length - 1);
        const double along = metresPerSample * (std::clamp (sample, 0.0, last) - closestSample);
        return std::sqrt (closestMetres * closestMetres + along * along);
    }
    if (points.size() == 1 || sample <= times.front())
        return points.front();
    if (sample >= times.back())
        return points.back();
    const auto next = (size_t) (std::upper_bound (times.begin(), times.end(), sample) - times.begin());
    const double t = (sample - times[next - 1]) / (times[next] - times[next - 1]);
    return points[next - 1] + t * (points[next] - points[next - 1]);
}

double MotionPath::largestMetres() const noexcept
{
    if (isPassBy)
        return std::max (metresAt (0.0), metresAt ((double) length));
    return *std::max_element (points.begin(), points.end());
}

double MotionPath::fastestMetresPerSample() const noexcept
{
    // A pass-by's distance changes at most at the speed along the line, approached at its ends.
    if (isPassBy)
        return metresPerSample;
    double fastest = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        fastest = std::max (fastest, std::abs (points[i] - points[i - 1]) / std::max (1.0, times[i] - times[i - 1]));
    return fastest;
}
} // namespace farsound
