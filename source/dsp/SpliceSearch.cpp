#include "SpliceSearch.h"

#include "FloatDot.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
// What a shift a whole reach from the nominal one costs in likeness: between the periods of a
// tone, equally alike, the one nearest the nominal delay wins.
constexpr double favourNominal = 0.05;

// Below this energy a stretch is silence, like nothing.
constexpr double silence = 1.0e-20;

int strideFor (double sampleRate) noexcept { return std::max (1, (int) std::lround (sampleRate / 48000.0)); }

int windowCountFor (double sampleRate) noexcept
{
    const int samples = std::max (4, (int) std::lround (SpliceSearch::windowSeconds * sampleRate / strideFor (sampleRate)));
    return (samples + 3) / 4 * 4; // whole groups of four for the dot product
}

int reachFor (double sampleRate) noexcept { return std::max (1, (int) std::lround (SpliceSearch::reachSeconds * sampleRate)); }

int regionCapacityFor (double sampleRate) noexcept
{
    return windowCountFor (sampleRate) + 2 * reachFor (sampleRate) / strideFor (sampleRate) + 2;
}

double likeness (double cross, double a, double b) noexcept { return a > silence && b > silence ? cross / std::sqrt (a * b) : 0.0; }
} // namespace

SpliceSearch::SpliceSearch (int numChannels, double sampleRate)
    : channels (std::clamp (numChannels, 1, maxChannels)), stride (strideFor (sampleRate)), windowCount (windowCountFor (sampleRate)),
      reachSamples (reachFor (sampleRate)), regionCapacity (regionCapacityFor (sampleRate))
{
    for (int c = 0; c < channels; ++c)
    {
        older[c].assign ((std::size_t) windowCount, 0.0f);
        region[c].assign ((std::size_t) regionCapacity, 0.0f);
    }
}

std::size_t SpliceSearch::memoryBytes (int numChannels, double sampleRate) noexcept
{
    return (std::size_t) std::clamp (numChannels, 1, maxChannels)
           * (std::size_t) (windowCountFor (sampleRate) + regionCapacityFor (sampleRate)) * sizeof (float);
}

double SpliceSearch::score (double alike, std::int64_t shift, double nominal) const noexcept
{
    return alike - favourNominal * std::abs ((double) shift - nominal) / reachSamples;
}

double SpliceSearch::likenessAt (const Ring& ring, std::int64_t from, std::int64_t shift) const noexcept
{
    double cross = 0.0, a = 0.0, b = 0.0;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < windowCount; ++i)
        {
            const double x = ring.at (c, from + (std::int64_t) i * stride), y = ring.at (c, from - shift + (std::int64_t) i * stride);
            cross += x * y;
            a += x * x;
            b += y * y;
        }
    return likeness (cross, a, b);
}

SpliceSearch::Match SpliceSearch::find (const Ring& ring, std::int64_t from, std::int64_t lowest, std::int64_t highest,
                                        double nominal) noexcept
{
    lowest = std::max (lowest, (std::int64_t) std::ceil (nominal - reachSamples));
    highest = std::min (highest, (std::int64_t) std::floor (nominal + reachSamples));
    if (highest < lowest)
        return { std::clamp ((std::int64_t) std::llround (nominal), lowest, highest), 0.0, 0.0 };

    // The old read's stretch, and the stretch every coarse shift (highest, highest - stride, ...)
    // reads: shift highest - j * stride starts at region[j].
    const int count = (int) ((highest - lowest) / stride) + 1;
    const int regionCount = windowCount + count - 1;
    double olderEnergy = 0.0, energy = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < windowCount; ++i)
        {
            const float x = ring.at (c, from + (std::int64_t) i * stride);
            older[c][(std::size_t) i] = x;
            olderEnergy += (double) x * x;
        }
        for (int q = 0; q < regionCount; ++q)
            region[c][(std::size_t) q] = ring.at (c, from - highest + (std::int64_t) q * stride);
        for (int i = 0; i < windowCount; ++i)
            energy += (double) region[c][(std::size_t) i] * region[c][(std::size_t) i];
    }

    Match best { highest, 0.0, 0.0 };
    double bestScore = -1.0e300, nearest = 1.0e300;
    for (int j = 0; j < count; ++j)
    {
        const std::int64_t shift = highest - (std::int64_t) j * stride;
        double cross = 0.0;
        for (int c = 0; c < channels; ++c)
            cross += (double) dot (older[c].data(), region[c].data() + j, windowCount);
        const double alike = likeness (cross, olderEnergy, std::max (energy, 0.0));
        if (const double s = score (alike, shift, nominal); s > bestScore)
        {
            bestScore = s;
            best.shift = shift;
            best.likeness = alike;
        }
        if (const double off = std::abs ((double) shift - nominal); off < nearest)
        {
            nearest = off;
            best.likenessNominal = alike;
        }
        if (j + 1 < count)
            for (int c = 0; c < channels; ++c)
            {
                const double leaving = region[c][(std::size_t) j], entering = region[c][(std::size_t) (j + windowCount)];
                energy += entering * entering - leaving * leaving;
            }
    }

    // Between the coarse shifts, sample by sample around the best.
    const auto coarse = best.shift;
    for (std::int64_t shift = std::max (lowest, coarse - stride + 1); shift <= std::min (highest, coarse + stride - 1); ++shift)
        if (shift != coarse)
        {
            const double alike = likenessAt (ring, from, shift);
            if (const double s = score (alike, shift, nominal); s > bestScore)
            {
                bestScore = s;
                best.shift = shift;
                best.likeness = alike;
            }
        }
    return best;
}
} // namespace farsound
