// The Delay mode's splices through the engine: a source passing by (or a thrown distance) moves
// the read point in fades, and neither a tone nor noise may lose level at them, nor the tone its
// pitch. Levels are measured from outside, in RMS windows of 50 ms; the pitch from zero crossings.
#include "EngineRig.h"
#include "StreamCapture.h"
#include "ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 64;
constexpr float delayMode = 1.0f, dry = 0.0f;

std::vector<float> sine (double hz, size_t length)
{
    std::vector<float> x (length);
    for (size_t n = 0; n < length; ++n)
        x[n] = (float) (0.5 * std::sin (2.0 * farsound::tone::pi * hz * (double) n / rate));
    return x;
}

// Pink noise (-3 dB per octave, the sum of first-order low-passes) from a fixed seed, high-passed
// at 200 Hz (two first-order sections), about -20 dBFS.
std::vector<float> pinkNoise (size_t length)
{
    const double pole = std::exp (-2.0 * farsound::tone::pi * 200.0 / rate);
    double in1 = 0.0, out1 = 0.0, in2 = 0.0, out2 = 0.0;
    std::uint32_t state = 12345u;
    double b[6] {};
    std::vector<float> x (length);
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        const double white = (double) (state >> 8) / (double) (1u << 24) * 2.0 - 1.0;
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        const double pink = 0.05 * (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + white * 0.5362);
        out1 = pole * (out1 + pink - in1);
        in1 = pink;
        out2 = pole * (out2 + out1 - in2);
        in2 = out1;
        v = (float) out2;
    }
    return x;
}

// A car at 90 km/h passing 15 m away, closest at the middle of `seconds`.
double passByMetres (double t, double seconds) { return std::hypot (15.0, 25.0 * (t - 0.5 * seconds)); }

// The input through the engine in Delay mode, channel 0, with the distance metresAt (t) set every
// block (t the block's start in seconds). Dry: the absorption filter is out.
std::vector<float> throughDelayMode (const std::vector<float>& input, const std::function<double (double)>& metresAt, float dryWet)
{
    CerrCapture quiet; // a moving distance passes the diagnostic window
    EngineRig p;
    p.set ("travel", delayMode);
    p.set ("dryWet", dryWet);
    p.set ("distance", distanceForMetres (metresAt (0.0)));
    p.prepare (rate);
    std::vector<float> out;
    out.reserve (input.size());
    AudioBlock b (2, block);
    for (size_t start = 0; start + block <= input.size(); start += block)
    {
        p.set ("distance", distanceForMetres (metresAt ((double) start / rate)));
        for (int i = 0; i < block; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, input[start + (size_t) i]);
        process (p, b);
        out.insert (out.end(), b.channel (0).begin(), b.channel (0).end());
    }
    p.engine->writePendingDiagnostics();
    return out;
}

double rmsDb (const std::vector<float>& x, long from, long length)
{
    double sum = 0.0;
    for (long n = from; n < from + length; ++n)
        sum += (double) x[(size_t) n] * x[(size_t) n];
    return 10.0 * std::log10 (sum / (double) length + 1.0e-30);
}

constexpr long window = 2400, hop = 480; // 50 ms windows every 10 ms

// The deepest dip of a window's level (`length` samples) under the mean of the 50 ms windows
// before and after it (a gap of `gap` samples each side), over output samples [from, to), in dB
// (negative: a dip).
double deepestDip (const std::vector<float>& y, long from, long to, long length = window, long gap = 0)
{
    double deepest = 0.0;
    for (long a = from + window + gap; a + length + gap + window <= to; a += hop)
    {
        const double here = rmsDb (y, a, length);
        const double around = 0.5 * (rmsDb (y, a - gap - window, window) + rmsDb (y, a + length + gap, window));
        deepest = std::min (deepest, here - around);
    }
    return deepest;
}

// The acceptance figure (50 ms windows against their neighbours) and, stricter, 10 ms windows
// against the 50 ms windows 50 ms away: a dip shorter than a window shows in the second.
struct Dips
{
    double windows, short10ms;
};
Dips dipsOf (const std::vector<float>& y, long from, long to) { return { deepestDip (y, from, to), deepestDip (y, from, to, 480, 2400) }; }
} // namespace

TEST (EngineDelaySplice, APassingToneKeepsItsLevelAndPitch)
{
    const double seconds = 4.0;
    const auto input = sine (1000.0, (size_t) (seconds * rate));
    const auto out = throughDelayMode (
        input, [seconds] (double t) { return passByMetres (t, seconds); }, 1.0f);
    const long from = (long) (0.3 * rate), to = (long) out.size();

    const auto dips = dipsOf (out, from, to);
    // The heard frequency in windows of 20 ms; Delay mode does not shift the pitch.
    std::vector<double> heard;
    for (long a = from; a + 960 <= to; a += 960)
        heard.push_back (farsound::tone::toneFrequency (out, (size_t) a, (size_t) (a + 960), rate));
    std::nth_element (heard.begin(), heard.begin() + (long) heard.size() / 2, heard.end());
    const double median = heard[heard.size() / 2];
    std::cout << "pass-by tone: deepest dip under neighbours " << dips.windows << " dB (50 ms windows), " << dips.short10ms
              << " dB (10 ms windows); median frequency " << median << " Hz\n";
    EXPECT_GE (dips.windows, -1.0);
    EXPECT_GE (dips.short10ms, -1.0);
    EXPECT_NEAR (median, 1000.0, 5.0);
}

TEST (EngineDelaySplice, PassingPinkNoiseKeepsItsLevel)
{
    // Dry, with no level drop: the output is the input, delayed. Pink noise above 200 Hz keeps its
    // level in 50 ms windows to a few tenths of a dB, so each output window is held against the
    // input's long-run level.
    const double seconds = 4.0;
    const auto input = pinkNoise ((size_t) (seconds * rate));
    const auto out = throughDelayMode (
        input, [seconds] (double t) { return passByMetres (t, seconds); }, dry);
    const long from = (long) (0.3 * rate), to = (long) out.size();
    const double steady = rmsDb (input, 0, (long) input.size());
    auto spread = [&] (const std::vector<float>& x) {
        double lowest = 1.0e9, highest = -1.0e9;
        for (long a = from; a + window <= to; a += hop)
        {
            lowest = std::min (lowest, rmsDb (x, a, window) - steady);
            highest = std::max (highest, rmsDb (x, a, window) - steady);
        }
        return std::pair (lowest, highest);
    };
    const auto [inLow, inHigh] = spread (input);
    const auto [outLow, outHigh] = spread (out);
    std::cout << "pass-by pink noise: 50 ms windows from " << outLow << " to " << outHigh << " dB (the input's own: " << inLow << " to "
              << inHigh << " dB)\n";
    ASSERT_GT (inLow, -0.75); // else the test noise is too uneven to show a splice
    ASSERT_LT (inHigh, 0.75);
    EXPECT_GE (outLow, -1.5);
    EXPECT_LE (outHigh, 1.5);
}

TEST (EngineDelaySplice, AThrownDistanceDoesNotDipATone)
{
    // 100 m to 200 m at 1 s.
    const auto input = sine (1000.0, (size_t) (3.0 * rate));
    const auto out = throughDelayMode (
        input, [] (double t) { return t < 1.0 ? 100.0 : 200.0; }, 1.0f);
    const auto dips = dipsOf (out, (long) (0.5 * rate), (long) out.size());
    std::cout << "100 m to 200 m tone: deepest dip under neighbours " << dips.windows << " dB (50 ms windows), " << dips.short10ms
              << " dB (10 ms windows)\n";
    EXPECT_GE (dips.windows, -1.0);
    EXPECT_GE (dips.short10ms, -1.0);
}
