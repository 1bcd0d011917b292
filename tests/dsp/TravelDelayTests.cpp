// The travel delay on its own: arrival, band-limited reading, the Doppler shift against the
// closed form, the Delay mode's crossfades and the switches between modes.
#include "dsp/TravelDelay.h"

#include "ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using namespace farsound;
using farsound::tone::pi;

namespace
{
constexpr double rate = 48000.0;

std::vector<float> sine (double hz, size_t length, double amplitude = 0.5)
{
    std::vector<float> x (length);
    for (size_t n = 0; n < length; ++n)
        x[n] = (float) (amplitude * std::sin (2.0 * pi * hz * (double) n / rate));
    return x;
}

// The input through a mono delay whose target (in samples) at emission sample n is delayAt (n),
// in the mode modeAt (n); the first frame starts in its mode.
std::vector<float> travel (const std::vector<float>& input, const std::function<double (size_t)>& delayAt,
                           const std::function<Travel (size_t)>& modeAt, double maxSeconds = 4.0)
{
    TravelDelay delay (1, rate, maxSeconds);
    delay.startWithoutFade();
    std::vector<float> out (input.size());
    for (size_t n = 0; n < input.size(); ++n)
    {
        if (delay.knotDue())
            delay.addKnot (delayAt (n));
        float frame = input[n];
        delay.process (&frame, 1, modeAt (n));
        out[n] = frame;
    }
    return out;
}

std::vector<float> travel (const std::vector<float>& input, const std::function<double (size_t)>& delayAt, Travel mode)
{
    return travel (input, delayAt, [mode] (size_t) { return mode; });
}

float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t n = from + 1; n < to; ++n)
        step = std::max (step, std::abs (x[n] - x[n - 1]));
    return step;
}
} // namespace

TEST (TravelDelay, AFixedFractionalDelayKeepsASineClean)
{
    // A 1 kHz sine at -6 dBFS, 100.5 samples late.
    const auto input = sine (1000.0, 48000);
    const auto out = travel (
        input, [] (size_t) { return 100.5; }, Travel::doppler);
    EXPECT_LT (tone::thdPlusNoiseDb (out.data() + 2000, 40000, 1000.0, rate), -90.0);
    // At output sample 2100.5 the tone's phase is that of input sample 2000.
    EXPECT_NEAR (0.5 * (out[2100] + out[2101]), input[2000], 0.01);

    // An integer delay is the input shifted, through the kernel's flat pass band.
    const auto whole = travel (
        input, [] (size_t) { return 250.0; }, Travel::doppler);
    for (size_t n = 1000; n < 1100; ++n)
        EXPECT_NEAR (whole[n], input[n - 250], 1.0e-5f);
}

TEST (TravelDelay, AMovingSourceIsHeardAtTheDopplerFrequency)
{
    // D(te) = D0 + v te: the tone emitted at f is heard at f / (1 + v), v the source's speed over
    // the speed of sound (positive receding). The output's steps grow by the same factor at most.
    const double f = 1000.0;
    for (double v : { 0.05, -0.05, 0.2, -0.2 })
    {
        const auto input = sine (f, 96000);
        const auto out = travel (
            input, [v] (size_t n) { return 30000.0 + v * (double) n; }, Travel::doppler);
        const double heard = tone::toneFrequency (out, 40000, 90000, rate);
        EXPECT_NEAR (heard, f / (1.0 + v), 0.01) << "v = " << v;
        EXPECT_LE (largestStep (out, 40000, 90000), largestStep (input, 0, 96000) / (1.0 + v) * 1.01) << "v = " << v;
        EXPECT_LT (tone::thdPlusNoiseDb (out.data() + 40000, 50000, f / (1.0 + v), rate), -80.0) << "v = " << v;
    }
}

TEST (TravelDelay, AnApproachingSourceDoesNotFoldBackAboveNyquist)
{
    // Approaching at a tenth of the speed of sound the signal is compressed by 1/0.9: a tone at
    // 22.08 kHz would be heard at 24.5 kHz, above Nyquist, and fold back to 23.5 kHz. It is at
    // least 40 dB down; a tone well inside the band passes at its level.
    const struct
    {
        double hz, leastDb, mostDb;
    } cases[] = { { 22080.0, -300.0, -40.0 }, { 8000.0, -0.05, 0.05 } };
    for (const auto& c : cases)
    {
        const auto input = sine (c.hz, 48000);
        const auto out = travel (
            input, [] (size_t n) { return 20000.0 - 0.1 * (double) n; }, Travel::doppler);
        double in = 0.0, heard = 0.0;
        for (size_t n = 30000; n < 46000; ++n)
        {
            in += (double) input[n] * input[n];
            heard += (double) out[n] * out[n];
        }
        const double db = 10.0 * std::log10 (heard / in);
        EXPECT_GE (db, c.leastDb) << c.hz;
        EXPECT_LE (db, c.mostDb) << c.hz;
    }
}

TEST (TravelDelay, AThrownDistanceGlidesAtHalfTheSpeedOfSoundOrCrossfadesInDelayMode)
{
    // The distance jumps at 1 s from 0.1 s to 0.5 s of travel time.
    const double f = 500.0;
    const auto input = sine (f, 5 * 48000);
    auto delayAt = [] (size_t n) { return n < 48000 ? 4800.0 : 24000.0; };

    // Doppler: the delay follows at half the speed of sound (0.5 samples per sample of emission:
    // 38400 samples emitted from 48000 on, heard from 52800 to 110400) at 2/3 of the pitch.
    const auto doppler = travel (input, delayAt, Travel::doppler);
    EXPECT_NEAR (tone::toneFrequency (doppler, 60000, 105000, rate), f / 1.5, 0.01);
    EXPECT_NEAR (tone::toneFrequency (doppler, 120000, 230000, rate), f, 0.01);

    // Delay: one crossfade of 50 ms, then the input at the new delay. No step goes beyond the
    // input's own and the fade's (its steepest slope, 1.5 / 2400, across the two readings).
    const auto delayed = travel (input, delayAt, Travel::delay);
    for (size_t n = 48000 + 2400 + 32; n < 230000; ++n)
        ASSERT_NEAR (delayed[n], input[n - 24000], 1.0e-5f) << n;
    EXPECT_LE (largestStep (delayed, 10000, delayed.size()), largestStep (input, 0, input.size()) + 1.5f / 2400.0f * 1.0f);
}

TEST (TravelDelay, SteadyDelayModeEqualsDoppler)
{
    const auto input = sine (3000.0, 20000);
    auto delayAt = [] (size_t) { return 1234.56; };
    const auto doppler = travel (input, delayAt, Travel::doppler);
    const auto delayed = travel (input, delayAt, Travel::delay);
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_NEAR (delayed[n], doppler[n], 1.0e-6f) << n;
}

TEST (TravelDelay, SwitchingModesFadesWithoutAStepAndOffEndsIdle)
{
    // Off, Doppler, Delay, Off, with the source still: every switch crossfades; after the last
    // the output is the input again and the delay may go.
    const auto input = sine (700.0, 4 * 48000);
    const double d = 555.25;
    auto modeAt = [] (size_t n) {
        return n < 48000 ? Travel::off : n < 96000 ? Travel::doppler : n < 144000 ? Travel::delay : Travel::off;
    };
    TravelDelay delay (1, rate, 1.0);
    std::vector<float> out (input.size());
    for (size_t n = 0; n < input.size(); ++n)
    {
        if (delay.knotDue())
            delay.addKnot (d);
        float frame = input[n];
        delay.process (&frame, 1, modeAt (n));
        out[n] = frame;
    }
    EXPECT_LE (largestStep (out, 0, out.size()), largestStep (input, 0, input.size()) * 1.01f);
    EXPECT_NEAR (delay.currentDelay(), 0.0, 0.0);
    EXPECT_TRUE (delay.isIdle());
    for (size_t n = 144000 + 2400; n < out.size(); ++n)
        ASSERT_EQ (out[n], input[n]);
}

TEST (TravelDelay, ASourceAtTheListenerIsHeardWholeWhileItMovesAway)
{
    // From no delay to 200 samples over 2 s: the kernel does not fit in the shortest delays, and
    // the read blends into linear interpolation there. A 100 Hz tone keeps its level throughout.
    const auto input = sine (100.0, 96000);
    const auto out = travel (
        input, [] (size_t n) { return 200.0 * (double) n / 96000.0; }, Travel::doppler);
    for (size_t n = 0; n < 20; ++n)
        EXPECT_EQ (out[n], input[n]);
    for (size_t start = 480; start + 480 <= out.size(); start += 480) // each cycle's peak
    {
        const float peak = std::abs (*std::max_element (out.begin() + (long) start, out.begin() + (long) start + 480,
                                                        [] (float a, float b) { return std::abs (a) < std::abs (b); }));
        ASSERT_NEAR (peak, 0.5f, 0.005f) << start;
    }
}

namespace
{
// A moving source in Delay mode at `hz` (a tone; 0: white noise) and the given rate: the delay
// (in samples) starts at startSeconds and changes by `speed` seconds per second. Returns the
// output and the largest distance between the delay read and the newest target.
struct Spliced
{
    std::vector<float> in, out;
    double furthestFromTarget = 0.0;
};

Spliced spliceRun (double sampleRate, double hz, double startSeconds, double speed, double seconds)
{
    Spliced r;
    const auto length = (size_t) (seconds * sampleRate);
    r.in.resize (length);
    std::uint32_t state = 987654321u;
    for (size_t n = 0; n < length; ++n)
    {
        state = state * 1664525u + 1013904223u;
        r.in[n] = hz > 0.0 ? (float) (0.5 * std::sin (2.0 * pi * hz * (double) n / sampleRate))
                           : (float) (((double) (state >> 8) / (double) (1u << 24) - 0.5) * 0.5);
    }
    TravelDelay delay (1, sampleRate, 1.0);
    delay.startWithoutFade();
    r.out.resize (length);
    double target = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        if (delay.knotDue())
            delay.addKnot (target = (startSeconds + speed * (double) n / sampleRate) * sampleRate);
        float frame = r.in[n];
        delay.process (&frame, 1, Travel::delay);
        r.out[n] = frame;
        r.furthestFromTarget = std::max (r.furthestFromTarget, std::abs (delay.currentDelay() - target));
    }
    return r;
}

double levelDb (const std::vector<float>& x, size_t from, size_t length)
{
    double sum = 0.0;
    for (size_t n = from; n < from + length; ++n)
        sum += (double) x[n] * x[n];
    return 10.0 * std::log10 (sum / (double) length + 1.0e-30);
}
} // namespace

TEST (TravelDelay, DelayModeSplicesKeepTheLevelPitchAndTiming)
{
    // A source receding and one approaching at 25 m/s (0.073 s of delay per second): the delay
    // splices about every 50 ms. A tone keeps its level in every 10 ms window and its pitch;
    // white noise keeps its level in 50 ms windows; the delay read stays within the search's
    // reach of the target, plus what the target moves in a fade and a wait (no drift). At every
    // rate: above 48 kHz the search compares every few samples.
    const struct
    {
        double rate, hz, speed;
    } cases[] = { { 8000.0, 1000.0, 0.073 },  { 44100.0, 1000.0, -0.073 },  { 48000.0, 3000.0, 0.073 }, { 48000.0, 60.0, -0.073 },
                  { 96000.0, 1000.0, 0.073 }, { 192000.0, 1000.0, -0.073 }, { 48000.0, 0.0, 0.073 },    { 96000.0, 0.0, -0.073 } };
    for (const auto& c : cases)
    {
        const auto r = spliceRun (c.rate, c.hz, 0.4, c.speed, 2.0);
        const auto from = (size_t) (0.5 * c.rate);
        // A tone's windows hold whole periods (at least 10 ms); noise's are 50 ms.
        const auto window = (size_t) std::lround (c.hz > 0.0 ? c.rate / c.hz * std::max (1.0, std::round (0.010 * c.hz)) : 0.050 * c.rate);
        const double steady = levelDb (r.in, 0, r.in.size());
        double lowest = 1.0e9, highest = -1.0e9;
        for (size_t a = from; a + window <= r.out.size(); a += window / 2)
        {
            lowest = std::min (lowest, levelDb (r.out, a, window) - steady);
            highest = std::max (highest, levelDb (r.out, a, window) - steady);
        }
        const auto label = ::testing::Message() << c.rate << " Hz, " << c.hz << " Hz, speed " << c.speed;
        EXPECT_GE (lowest, c.hz > 0.0 ? -1.0 : -1.5) << label;
        EXPECT_LE (highest, c.hz > 0.0 ? 0.5 : 1.5) << label;
        if (c.hz > 0.0)
            EXPECT_NEAR (tone::toneFrequency (r.out, from, r.out.size(), c.rate), c.hz, 0.005 * c.hz) << label;
        EXPECT_LE (r.furthestFromTarget, (SpliceSearch::reachSeconds + 0.1 * std::abs (c.speed)) * c.rate + 1.0) << label;
    }
}

TEST (TravelDelay, DelayModeSplicesAreReproducibleAndOffStillEndsIdle)
{
    const auto first = spliceRun (48000.0, 0.0, 0.2, 0.073, 1.0), second = spliceRun (48000.0, 0.0, 0.2, 0.073, 1.0);
    EXPECT_EQ (first.out, second.out);

    // After splices, Off fades back to the input (after the splice under way) and lets the delay go.
    const auto input = sine (700.0, 2 * 48000);
    TravelDelay delay (1, rate, 1.0);
    delay.startWithoutFade();
    std::vector<float> out (input.size());
    for (size_t n = 0; n < input.size(); ++n)
    {
        if (delay.knotDue())
            delay.addKnot (9600.0 + 0.073 * (double) n);
        float frame = input[n];
        delay.process (&frame, 1, n < 48000 ? Travel::delay : Travel::off);
        out[n] = frame;
    }
    EXPECT_TRUE (delay.isIdle());
    EXPECT_EQ (delay.currentDelay(), 0.0);
    for (size_t n = 48000 + 2 * 2400; n < out.size(); ++n)
        ASSERT_EQ (out[n], input[n]) << n;
}
