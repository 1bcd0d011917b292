#pragma once

#include "ExactlyEqual.h"
#include "Cascade.h"
#include "FilterSection.h"

// The running absorption cascade of up to two channels: the sections with their states, the
// hand-over that lets a redesign continue the signal without a step, and the recovery from
// non-finite values. Audio thread only; never allocates.
namespace farsound
{
class AbsorptionCascade
{
public:
    static constexpr int maxChannels = 2;

    // The sections of each channel; sections at and above placedCount() are identity.
    FilterSection sections[maxChannels][maxSections];

    // Clears every state and the signal history.
    void clear() noexcept;

    // Installs new coefficients into both channels. A section whose coefficients change
    // continues from the signal history as if it had always run with its new coefficients;
    // unchanged sections keep their states.
    void install (const SectionList& placed) noexcept;

    // Whether the installed coefficients are exactly these.
    bool runs (const SectionList& placed) const noexcept;

    // Runs one sample of each of numChannels (1 or 2) channels through the placed sections,
    // in place. Each section hands a single-precision value to the next.
    inline void process (double* x, int numChannels) noexcept;

    // Zeroes the states and history values that are not finite, so a non-finite input does not
    // feed back for good.
    void recoverFromNonFiniteState() noexcept;

    int placedCount() const noexcept { return placed; }

private:
    static bool sameCoefficients (const FilterSection& s, const BiquadCoefficients& n) noexcept
    {
        return exactlyEqual (s.b0, n.b0) && exactlyEqual (s.b1, n.b1) && exactlyEqual (s.b2, n.b2)
            && exactlyEqual (s.a1, n.a1) && exactlyEqual (s.a2, n.a2);
    }
    static const BiquadCoefficients& placedOrIdentity (const SectionList& placed, int k) noexcept;

    static inline double runSection (FilterSection& s, double x, double& output) noexcept
    {
        const double y = s.s1 + s.b0 * x;
        s.s1 = s.s2 + (s.b1 * x - s.a1 * y);
        s.s2 = s.b2 * x - s.a2 * y;
        output = y;
        return (double) (float) y;
    }

    // Sections 0 .. placed-1 run; the identity sections above hold no state.
    int placed = 0;

    // The last two outputs (before rounding) of every running section and the last two inputs
    // of each channel, in alternating slots: what a redesign's hand-over starts from.
    double sectionOutput[2][maxChannels][maxSections] {};
    double cascadeInput[2][maxChannels] {};
    int historySlot = 0;
};

inline void AbsorptionCascade::process (double* x, int numChannels) noexcept
{
    const int slot = historySlot;
    historySlot ^= 1;

    if (numChannels == 2)
    {
        // Both channels interleaved, so the two dependency chains overlap.
        double x0 = x[0], x1 = x[1];
        cascadeInput[slot][0] = x0;
        cascadeInput[slot][1] = x1;
        auto* left = sections[0];
        auto* right = sections[1];
        auto* leftOut = sectionOutput[slot][0];
        auto* rightOut = sectionOutput[slot][1];
        for (int k = 0; k < placed; ++k)
        {
            // Written out for both channels so that no store of one channel's section orders
            // the loads of the other's.
            auto& l = left[k];
            auto& r = right[k];
            const double y0 = l.s1 + l.b0 * x0;
            const double y1 = r.s1 + r.b0 * x1;
            l.s1 = l.s2 + (l.b1 * x0 - l.a1 * y0);
            r.s1 = r.s2 + (r.b1 * x1 - r.a1 * y1);
            l.s2 = l.b2 * x0 - l.a2 * y0;
            r.s2 = r.b2 * x1 - r.a2 * y1;
            leftOut[k] = y0;
            rightOut[k] = y1;
            x0 = (double) (float) y0;
            x1 = (double) (float) y1;
        }
        x[0] = x0;
        x[1] = x1;
    }
    else if (numChannels == 1)
    {
        double x0 = x[0];
        cascadeInput[slot][0] = x0;
        for (int k = 0; k < placed; ++k)
            x0 = runSection (sections[0][k], x0, sectionOutput[slot][0][k]);
        x[0] = x0;
    }
}
} // namespace farsound
