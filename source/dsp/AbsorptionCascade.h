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

    // How a section whose coefficients change continues.
    enum class HandOver
    {
        // As if it had always run with its new coefficients, from the last two samples of its
        // input and output.
        signalHistory,
        // A section whose poles lie near DC keeps the two integrator states of its state-variable
        // form (its input's low- and band-pass), as a state-variable filter whose corner and cut
        // glide does, so its slow poles take up no transient; one that was the identity starts
        // with empty integrators. Other sections continue from the signal history.
        integratorStates,
    };

    // Clears every state and the signal history.
    void clear() noexcept;

    // Installs new coefficients into both channels; unchanged sections keep their states.
    void install (const SectionList& placed, HandOver handOver = HandOver::signalHistory) noexcept;

    // Whether the installed coefficients are exactly these.
    bool runs (const SectionList& placed) const noexcept;

    // Runs numSamples samples of numChannels (0, 1 or 2) channels through the sections, in place;
    // the samples of the channels alternate (left, right, left, ...). Each section hands a
    // single-precision value to the next. Sections that are the identity are skipped.
    void process (double* samples, int numSamples, int numChannels) noexcept;

    // Zeroes the states and history values that are not finite, so a non-finite input does not
    // feed back for good.
    void recoverFromNonFiniteState() noexcept;

    int placedCount() const noexcept { return placed; }

private:
    static bool sameCoefficients (const FilterSection& s, const BiquadCoefficients& n) noexcept
    {
        return exactlyEqual (s.b0, n.b0) && exactlyEqual (s.b1, n.b1) && exactlyEqual (s.b2, n.b2) && exactlyEqual (s.a1, n.a1)
               && exactlyEqual (s.a2, n.a2);
    }
    static const BiquadCoefficients& placedOrIdentity (const SectionList& placed, int k) noexcept;

    template <typename Lane>
    void run (double* samples, int numSamples) noexcept;
    void findRunningSections() noexcept;
    void refreshSectionHistory() noexcept;

    // Sections 0 .. placed-1 are placed; of those, the running ones (not the identity) are
    // runningIndex[0 .. runningCount-1], in order.
    int placed = 0;
    int runningCount = 0;
    int runningIndex[maxSections] {};

    // The signal at the last two samples, in alternating slots: at position 0 the cascade's input,
    // at position r + 1 the output (before rounding) of running section r. The value of a sample
    // of parity p at position m is in slot (p + m + 1) % 2, so that every section reads one slot
    // and writes the other at each step of run(). historySlot is the parity of the next sample.
    alignas (16) double history[2][maxSections + 1][maxChannels] {};
    int historySlot = 0;

    // What a redesign's hand-over starts from: each placed section's output (before rounding) at
    // the last sample of each parity, the identity passing on what reaches it. install() fills
    // it in from the history for the samples run since the last install; the rest (a parity not
    // run since, a section placed since without running) keeps what it held.
    double sectionOutput[2][maxChannels][maxSections] {};
    bool runSinceInstall[maxChannels][2] {};
};
} // namespace farsound
