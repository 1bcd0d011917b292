// The running cascade: runs of any length compute what sample-by-sample processing computes, and
// the integrator hand-over continues a gliding low section as a state-variable filter would.
#include "dsp/AbsorptionCascade.h"
#include "dsp/PreciseDesign.h"
#include "dsp/ShelfFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace farsound;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Test input, every sample a single-precision value as the processor hands over.
std::vector<double> signal (int frames, int channels)
{
    std::vector<double> x ((size_t) (frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            x[(size_t) (i * channels + c)] = (double) (float) (0.4 * std::sin (0.031 * i * (c + 1)) + 0.3 * std::sin (0.9 * i + c)
                                                               + 0.05 * std::sin (2.7 * i * i));
    return x;
}

// A Precise design with some sections made the identity, so that some run and some do not.
SectionList designWithGaps (float distance, int firstGap)
{
    PreciseDesigner designer;
    designer.prepare (48000.0);
    SectionList list;
    designer.designConverged ({ distance, 0.4f, 0.3f, 1.0f }, list);
    for (int k = firstGap; k < list.count; k += 5)
        list.sections[(size_t) k] = {};
    return list;
}

// The sections one after the other through every sample, each handing a single-precision value
// to the next: what the cascade computes.
std::vector<double> sampleBySample (const SectionList& list, std::vector<double> x, int channels)
{
    struct State
    {
        double s1 = 0.0, s2 = 0.0;
    };
    std::vector<State> states ((size_t) (maxSections * channels));
    for (size_t i = 0; i < x.size(); ++i)
    {
        double v = x[i];
        for (int k = 0; k < list.count; ++k)
        {
            const auto& q = list.sections[(size_t) k];
            auto& s = states[(size_t) (k * channels) + i % (size_t) channels];
            const double y = s.s1 + q.b0 * v;
            s.s1 = s.s2 + (q.b1 * v - q.a1 * y);
            s.s2 = q.b2 * v - q.a2 * y;
            v = (double) (float) y;
        }
        x[i] = v;
    }
    return x;
}

// A trapezoidal state-variable filter (Simper) realising the Precise design's shelf: the cut
// above the prewarped corner, through its high-, band- and low-pass outputs.
class StateVariableShelf
{
public:
    void set (double cutDb, double warpedCorner, double q)
    {
        const double a = std::pow (10.0, -cutDb / 40.0);
        g = warpedCorner * std::sqrt (a);
        k = 1.0 / q;
        highGain = a * a;
        bandGain = a / q;
    }

    double operator() (double x)
    {
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return highGain * (x - k * v1 - v2) + bandGain * v1 + v2;
    }

private:
    double g = 0.0, k = 1.0, highGain = 1.0, bandGain = 0.0, ic1 = 0.0, ic2 = 0.0;
};
} // namespace

TEST (AbsorptionCascade, RunsOfAnyLengthComputeWhatSampleBySampleProcessingDoes)
{
    // A redesign after 700 samples swaps which sections are the identity.
    const auto first = designWithGaps (0.5f, 2), second = designWithGaps (0.55f, 4);
    for (const int channels : { 1, 2 })
    {
        const auto input = signal (1500, channels);
        const auto reference = sampleBySample (first, input, channels);

        std::vector<std::vector<double>> outputs;
        for (const int runLength : { 1, 7, 63, 64, 1500 })
        {
            AbsorptionCascade cascade;
            cascade.install (first);
            auto x = input;
            for (int start = 0; start < 1500;)
            {
                if (start == 700)
                    cascade.install (second, AbsorptionCascade::HandOver::integratorStates);
                const int n = std::min (runLength, (start < 700 ? 700 : 1500) - start);
                cascade.process (x.data() + start * channels, n, channels);
                start += n;
            }
            for (size_t i = 0; i < (size_t) (700 * channels); ++i)
                ASSERT_EQ (x[i], reference[i]) << channels << " channels, runs of " << runLength << ", value " << i;
            outputs.push_back (x);
        }
        for (const auto& x : outputs)
            EXPECT_EQ (x, outputs.front()) << channels << " channels: after the redesign";
    }
}

TEST (AbsorptionCascade, IntegratorHandOverContinuesLowSectionsAsAStateVariableFilter)
{
    // One shelf with its poles near DC changes its cut, corner and Q after 2000 samples; the
    // state-variable filter keeps its integrators through the same change. They agree to single
    // precision before and after (continuing from the signal's last samples instead leaves
    // errors of 0.17 to 1.1 here, on a signal that peaks near 0.75).
    const struct
    {
        double rate, fromHz, fromCutDb, fromQ, toHz, toCutDb, toQ;
    } cases[] = {
        { 48000.0, 5.0, 0.2, 0.7071, 6.5, 0.15, 0.7071 },   { 48000.0, 100.0, 2.0, 0.7071, 130.0, 3.0, 1.2 },
        { 48000.0, 40.0, 40.0, 1.71, 35.0, 35.0, 1.5 },     { 8000.0, 20.0, 3.0, 0.7071, 26.0, 2.0, 0.9 },
        { 192000.0, 3.0, 0.17, 0.7071, 4.0, 0.12, 0.7071 },
    };
    for (const auto& c : cases)
    {
        auto shelf = [&c] (double hz, double cutDb, double q) {
            return prewarpedShelfCut (cutDb, std::tan (pi * hz / c.rate), 1.0 / (q * q));
        };
        SectionList list;
        list.count = 1;
        list.sections[0] = shelf (c.fromHz, c.fromCutDb, c.fromQ);
        AbsorptionCascade cascade;
        cascade.install (list);
        StateVariableShelf reference;
        reference.set (c.fromCutDb, std::tan (pi * c.fromHz / c.rate), c.fromQ);

        auto x = signal (6000, 1);
        double worst = 0.0;
        for (int start = 0; start < 6000; start += 2000)
        {
            if (start == 2000)
            {
                list.sections[0] = shelf (c.toHz, c.toCutDb, c.toQ);
                cascade.install (list, AbsorptionCascade::HandOver::integratorStates);
                reference.set (c.toCutDb, std::tan (pi * c.toHz / c.rate), c.toQ);
            }
            std::vector<double> expected ((size_t) 2000);
            for (int i = 0; i < 2000; ++i)
                expected[(size_t) i] = reference (x[(size_t) (start + i)]);
            cascade.process (x.data() + start, 2000, 1);
            for (int i = 0; i < 2000; ++i)
                worst = std::max (worst, std::abs (x[(size_t) (start + i)] - expected[(size_t) i]));
        }
        EXPECT_LT (worst, 1.0e-6) << c.fromHz << " Hz at " << c.rate;
    }
}

TEST (AbsorptionCascade, IntegratorHandOverStartsALowSectionSwitchedOnEmpty)
{
    // A shelf at 5 Hz switched on from the identity has no integrators to keep: they start empty,
    // as for a signal with nothing that low, rather than from the signal's last samples.
    AbsorptionCascade cascade;
    auto x = signal (500, 2);
    cascade.process (x.data(), 500, 2);
    SectionList list;
    list.count = 1;
    list.sections[0] = prewarpedShelfCut (0.3, std::tan (pi * 5.0 / 48000.0), 2.0);
    cascade.install (list, AbsorptionCascade::HandOver::integratorStates);
    for (const auto& channel : cascade.sections)
    {
        EXPECT_EQ (channel[0].s1, 0.0);
        EXPECT_EQ (channel[0].s2, 0.0);
    }
}
