#include "AbsorptionCascade.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
void AbsorptionCascade::clear() noexcept
{
    for (auto& row : sections)
        for (auto& s : row)
            s.s1 = s.s2 = 0.0;
    for (auto& slot : sectionOutput)
        for (auto& row : slot)
            std::fill (std::begin (row), std::end (row), 0.0);
    for (auto& slot : cascadeInput)
        std::fill (std::begin (slot), std::end (slot), 0.0);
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

void AbsorptionCascade::install (const SectionList& list) noexcept
{
    const int last = historySlot ^ 1, beforeLast = historySlot;
    const int ran = placed;

    for (int c = 0; c < maxChannels; ++c)
    {
        // The output of section k at one of the last two samples; sections that did not run
        // passed on what reached them.
        auto output = [&] (int slot, int k) {
            if (k < ran)
                return sectionOutput[slot][c][k];
            return ran > 0 ? (double) (float) sectionOutput[slot][c][ran - 1] : cascadeInput[slot][c];
        };
        auto input = [&] (int slot, int k) {
            return k == 0 ? cascadeInput[slot][c] : (double) (float) output (slot, k - 1);
        };

        for (int k = 0; k < maxSections; ++k)
        {
            const auto& n = placedOrIdentity (list, k);
            auto& s = sections[c][k];
            if (sameCoefficients (s, n))
                continue;

            // Transposed direct form II states equivalent to the direct form I history.
            const double x1 = input (last, k), x2 = input (beforeLast, k);
            const double y1 = output (last, k), y2 = output (beforeLast, k);
            s.b0 = n.b0;
            s.b1 = n.b1;
            s.b2 = n.b2;
            s.a1 = n.a1;
            s.a2 = n.a2;
            s.s1 = n.b1 * x1 - n.a1 * y1 + n.b2 * x2 - n.a2 * y2;
            s.s2 = n.b2 * x1 - n.a2 * y1;
        }
    }
    placed = list.count;
}

void AbsorptionCascade::recoverFromNonFiniteState() noexcept
{
    auto finiteOrZero = [] (double& v) {
        if (! std::isfinite (v))
            v = 0.0;
    };
    for (auto& row : sections)
        for (auto& s : row)
            if (! (std::isfinite (s.s1) && std::isfinite (s.s2)))
                s.s1 = s.s2 = 0.0;
    for (auto& slot : sectionOutput)
        for (auto& row : slot)
            for (auto& v : row)
                finiteOrZero (v);
    for (auto& slot : cascadeInput)
        for (auto& v : slot)
            finiteOrZero (v);
}
} // namespace farsound
