#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where a fixed delay's read point should land when it jumps to a new delay, so that the two
// readings crossfaded at the jump do not cancel: the shift, within `reach` of the nominal one,
// whose stretch of the stored signal is most like the one the old read point is about to play
// (the largest normalised cross-correlation, a little in favour of shifts near the nominal one).
// A tone then lands in phase, within half its period of the nominal delay; noise finds no match
// and is crossfaded at equal power. The comparison covers a few milliseconds and, at rates above
// 48 kHz, every (rate / 48 kHz, rounded)-th sample and shift, refined around the best: its cost
// (about 0.2 million multiplications per channel) does not grow with the rate.
namespace farsound
{
class SpliceSearch
{
public:
    static constexpr int maxChannels = 2;
    static constexpr double windowSeconds = 0.005; // the stretch compared
    static constexpr double reachSeconds = 0.010;  // the furthest a shift lands from the nominal one

    // The stored signal: each channel a ring of `capacity` samples, sample n at n mod capacity.
    struct Ring
    {
        const float* channel[maxChannels];
        int channels;
        std::int64_t capacity;
        float at (int c, std::int64_t n) const noexcept { return channel[c][(std::size_t) (((n % capacity) + capacity) % capacity)]; }
    };

    struct Match
    {
        std::int64_t shift;     // samples of delay added to the old read's
        double likeness;        // the stretches' normalised correlation there, -1..1 (0 for silence)
        double likenessNominal; // the same at the shift nearest the nominal one
    };

    // Message thread: allocates the search's scratch memory.
    SpliceSearch (int numChannels, double sampleRate);

    // Any thread: the memory a search of these dimensions holds, in bytes.
    static std::size_t memoryBytes (int numChannels, double sampleRate) noexcept;

    // Any thread: samples the comparison spans, and the reach in samples.
    int span() const noexcept { return stride * windowCount; }
    int reach() const noexcept { return reachSamples; }

    // Audio thread; no allocation. The old read plays samples from `from` on; a shift m reads
    // from `from - m`. Searches shifts in [lowest, highest] (limited to within `reach` of
    // nominal); every sample from `from - highest` to `from - lowest + span()` must be stored.
    Match find (const Ring& ring, std::int64_t from, std::int64_t lowest, std::int64_t highest, double nominal) noexcept;

private:
    double score (double likeness, std::int64_t shift, double nominal) const noexcept;
    double likenessAt (const Ring& ring, std::int64_t from, std::int64_t shift) const noexcept;

    int channels, stride, windowCount, reachSamples, regionCapacity;
    std::vector<float> older[maxChannels], region[maxChannels];
};
} // namespace farsound
