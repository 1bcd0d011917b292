// The running cascade: runs of any length compute what sample-by-sample processing computes.
#include "dsp/AbsorptionCascade.h"
#include "dsp/PreciseDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace farsound;

namespace
{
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
                    cascade.install (second);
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
