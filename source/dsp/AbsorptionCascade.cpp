#include "AbsorptionCascade.h"

#include "DoubleLanes.h"
#include "StateVariableHandOver.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
bool isIdentity (const FilterSection& s) noexcept
{
    return exactlyEqual (s.b0, 1.0) && exactlyEqual (s.b1, 0.0) && exactlyEqual (s.b2, 0.0) && exactlyEqual (s.a1, 0.0)
           && exactlyEqual (s.a2, 0.0);
}
} // namespace

void AbsorptionCascade::clear() noexcept
{
    for (auto& row : sections)
        for (auto& s : row)
            s.s1 = s.s2 = 0.0;
    for (auto& slot : history)
        for (auto& position : slot)
            std::fill (std::begin (position), std::end (position), 0.0);
    for (auto& slot : sectionOutput)
        for (auto& row : slot)
            std::fill (std::begin (row), std::end (row), 0.0);
    for (auto& channel : runSinceInstall)
        channel[0] = channel[1] = false;
}

const BiquadCoefficients& AbsorptionCascade::placedOrIdentity (const SectionList& list, int k) noexcept
{
    static constexpr BiquadCoefficients identity {};
    return k < list.count ? list.sections[(size_t) k] : identity;
}

bool AbsorptionCascade::runs (const SectionList& list) const noexcept
{
    // install() gives every channel the same coefficients: the first channel speaks for all.
    for (int k = 0; k < maxSections; ++k)
        if (! sameCoefficients (sections[0][k], placedOrIdentity (list, k)))
            return false;
    return true;
}

void AbsorptionCascade::findRunningSections() noexcept
{
    runningCount = 0;
    for (int k = 0; k < maxSections; ++k)
        if (! isIdentity (sections[0][k]))
            runningIndex[runningCount++] = k;
}

void AbsorptionCascade::refreshSectionHistory() noexcept
{
    for (int c = 0; c < maxChannels; ++c)
        for (int p = 0; p < 2; ++p)
        {
            if (! runSinceInstall[c][p])
                continue;
            runSinceInstall[c][p] = false;
            double handedOn = history[(p + 1) & 1][0][c];
            for (int k = 0, r = 0; k < placed; ++k)
            {
                if (r < runningCount && runningIndex[r] == k)
                {
                    sectionOutput[p][c][k] = history[(p + r + 2) & 1][r + 1][c];
                    handedOn = (double) (float) sectionOutput[p][c][k];
                    ++r;
                }
                else
                {
                    sectionOutput[p][c][k] = handedOn;
                }
            }
        }
}

void AbsorptionCascade::install (const SectionList& list, HandOver handOver) noexcept
{
    refreshSectionHistory();
    const int last = historySlot ^ 1, beforeLast = historySlot;
    const int ran = placed;

    // The input and output of section k at the sample of parity p; sections that did not run
    // passed on what reached them.
    auto cascadeInput = [this] (int p, int c) { return history[(p + 1) & 1][0][c]; };
    auto output = [&] (int p, int c, int k) {
        if (k < ran)
            return sectionOutput[p][c][k];
        return ran > 0 ? (double) (float) sectionOutput[p][c][ran - 1] : cascadeInput (p, c);
    };
    auto input = [&] (int p, int c, int k) { return k == 0 ? cascadeInput (p, c) : (double) (float) output (p, c, k - 1); };

    for (int k = 0; k < maxSections; ++k)
    {
        const auto& n = placedOrIdentity (list, k);
        if (sameCoefficients (sections[0][k], n))
            continue;

        StateVariableHandOver integrators;
        using Way = StateVariableHandOver::Way;
        const auto way = handOver == HandOver::integratorStates ? integrators.prepare (sections[0][k], n) : Way::signalHistory;

        for (int c = 0; c < maxChannels; ++c)
        {
            auto& s = sections[c][k];
            double s1 = s.s1, s2 = s.s2;
            if (way == Way::integrators)
            {
                integrators.continueStates (s1, s2);
            }
            else if (way == Way::empty)
            {
                s1 = s2 = 0.0;
            }
            else
            {
                // Transposed direct form II states equivalent to the direct form I history.
                const double x1 = input (last, c, k), x2 = input (beforeLast, c, k);
                const double y1 = output (last, c, k), y2 = output (beforeLast, c, k);
                s1 = n.b1 * x1 - n.a1 * y1 + n.b2 * x2 - n.a2 * y2;
                s2 = n.b2 * x1 - n.a2 * y1;
            }
            s = { n.b0, n.b1, n.b2, n.a1, n.a2, s1, s2 };
        }
    }
    placed = list.count;
    findRunningSections();
}

void AbsorptionCascade::process (double* samples, int numSamples, int numChannels) noexcept
{
    if (numChannels == 2)
        run<lanes::Two> (samples, numSamples);
    else if (numChannels == 1)
        run<lanes::One> (samples, numSamples);
    else
        historySlot ^= numSamples & 1;
}

template <typename Lane>
void AbsorptionCascade::run (double* samples, int numSamples) noexcept
{
    constexpr int channels = Lane::width;
    const int count = runningCount;
    const int first = historySlot; // the parity of samples[0]
    historySlot ^= numSamples & 1;
    for (int c = 0; c < channels && numSamples > 0; ++c)
    {
        runSinceInstall[c][first] = true;
        runSinceInstall[c][first ^ 1] = runSinceInstall[c][first ^ 1] || numSamples > 1;
    }

    if (count == 0)
    {
        for (int i = 0; i < numSamples; ++i)
            Lane::load (samples + i * channels).store (history[(first + i + 1) & 1][0]);
        return;
    }

    // The running sections with both channels' states side by side.
    struct Section
    {
        Lane b0, b1, b2, a1, a2, s1, s2;
    };
    Section running[maxSections];
    for (int r = 0; r < count; ++r)
    {
        const int k = runningIndex[r];
        const auto& q = sections[0][k];
        double s1[maxChannels] {}, s2[maxChannels] {};
        for (int c = 0; c < channels; ++c)
        {
            s1[c] = sections[c][k].s1;
            s2[c] = sections[c][k].s2;
        }
        running[r] = { Lane::broadcast (q.b0), Lane::broadcast (q.b1), Lane::broadcast (q.b2), Lane::broadcast (q.a1),
                       Lane::broadcast (q.a2), Lane::ofValues (s1),    Lane::ofValues (s2) };
    }

    // At step t, section r works on sample t - r. The sections of one step do not wait for one
    // another, so the recursions overlap rather than run one after the other through each
    // sample; each section still sees exactly the values it would sample by sample.
    const int steps = numSamples + count - 1;
    for (int t = 0; t < steps; ++t)
    {
        auto& in = history[(first + t + 1) & 1];
        auto& out = history[(first + t) & 1];
        if (t < numSamples)
            Lane::load (samples + t * channels).store (in[0]);

        auto step = [&] (int r, Lane x) {
            auto& s = running[r];
            const Lane y = s.s1 + s.b0 * x;
            s.s1 = s.s2 + (s.b1 * x - s.a1 * y);
            s.s2 = s.b2 * x - s.a2 * y;
            y.store (out[r + 1]);
        };
        const int lowest = std::max (0, t - numSamples + 1), highest = std::min (count - 1, t);
        for (int r = highest; r >= std::max (lowest, 1); --r)
            step (r, toSingle (Lane::load (in[r])));
        if (lowest == 0)
            step (0, Lane::load (in[0]));

        if (t >= count - 1)
            toSingle (Lane::load (out[count])).store (samples + (t - count + 1) * channels);
    }

    for (int r = 0; r < count; ++r)
        for (int c = 0; c < channels; ++c)
        {
            auto& s = sections[c][runningIndex[r]];
            s.s1 = running[r].s1.at (c);
            s.s2 = running[r].s2.at (c);
        }
}

void AbsorptionCascade::recoverFromNonFiniteState() noexcept
{
    for (auto& row : sections)
        for (auto& s : row)
            if (! (std::isfinite (s.s1) && std::isfinite (s.s2)))
                s.s1 = s.s2 = 0.0;
    for (auto& slot : history)
        for (auto& position : slot)
            for (auto& v : position)
                if (! std::isfinite (v))
                    v = 0.0;
    for (auto& slot : sectionOutput)
        for (auto& row : slot)
            for (auto& v : row)
                if (! std::isfinite (v))
                    v = 0.0;
}
} // namespace farsound
