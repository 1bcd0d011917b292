// The ground's reflection through the whole engine: the excess attenuation against SciPy's
// evaluation of the closed form, hard ground at grazing incidence, and the reflection's own
// arrival time with and without the travel delay.

#include "EngineRig.h"
#include "ToneAnalysis.h"
#include "GroundReference.h"
#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <vector>

using namespace testing_support;
using farsound::Parameter;
using farsound::tone::toneFrequency;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

struct Scene
{
    farsound::Ground ground;
    double metres, sourceHeight, listenerHeight;
    farsound::Travel travel = farsound::Travel::off;
};

// The engine's response (mono) to a unit impulse for a steady scene.
std::vector<float> impulseResponse (const Scene& s, int length)
{
    EngineRig rig;
    rig.set ("distance", distanceForMetres (s.metres));
    rig.set ("sourceHeight", (float) farsound::scales::normalisedHeightForMetres (s.sourceHeight));
    rig.set ("listenerHeight", (float) farsound::scales::normalisedHeightForMetres (s.listenerHeight));
    rig.set ("ground", farsound::normalisedChoice (Parameter::ground, (int) s.ground));
    rig.set ("travel", farsound::normalisedChoice (Parameter::travel, (int) s.travel));
    rig.prepare (rate, 1);
    AudioBlock block (1, length);
    block.setSample (0, 0, 1.0f);
    rig.process (block);
    return block.channel (0);
}

std::complex<double> spectrumAt (const std::vector<float>& h, double hz)
{
    std::complex<double> sum;
    const double w = 2.0 * pi * hz / rate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -w * (double) n);
    return sum;
}

// Level with the ground over the level without it, in dB, at hz: the cascade is common to both.
double excessDb (const std::vector<float>& withGround, const std::vector<float>& without, double hz)
{
    return 20.0 * std::log10 (std::abs (spectrumAt (withGround, hz) / spectrumAt (without, hz)));
}

size_t loudestIn (const std::vector<float>& h, double from, double to)
{
    size_t best = (size_t) std::max (from, 0.0);
    for (auto n = best; n < (size_t) to && n < h.size(); ++n)
        if (std::abs (h[n]) > std::abs (h[best]))
            best = n;
    return best;
}
} // namespace

// Porous grounds against SciPy's closed form (Miki's impedance, the spherical-wave reflection
// coefficient, 1/r spreading), up to 5 kHz where the air over the path difference does not
// count: within 1 dB wherever the closed form is above -10 dB. The closed form takes c = 343 m/s;
// its frequencies are scaled to the engine's speed of sound, which the path difference's phase
// follows.
TEST (EngineGround, ExcessAttenuationFollowsTheClosedForm)
{
    const double c = farsound::speedOfSoundFromNormalised (farsound::defaultOf (Parameter::temperature),
                                                           farsound::defaultOf (Parameter::humidity), 0.0f);
    int compared = 0;
    for (const auto& e : groundReference::excessCases)
    {
        const bool chosen = (e.r1 == 20.0 || e.r1 == 100.0) && (e.hs == 1.8 || e.hs == 10.0) && e.hl == 1.5;
        if (! chosen)
            continue;
        SCOPED_TRACE (testing::Message() << "ground " << e.ground << ", " << e.r1 << " m, heights " << e.hs << " / " << e.hl);
        const auto ground = (farsound::Ground) e.ground;
        const auto on = impulseResponse ({ ground, e.r1, e.hs, e.hl }, 1 << 16);
        const auto off = impulseResponse ({ farsound::Ground::off, e.r1, e.hs, e.hl }, 1 << 16);
        for (size_t i = 0; i < std::size (groundReference::referenceHz); ++i)
        {
            const double hz = groundReference::referenceHz[i] * c / 343.0;
            if (hz > 5000.0 || e.excessDb[i] < -10.0)
                continue;
            EXPECT_NEAR (excessDb (on, off, hz), e.excessDb[i], 1.0) << hz << " Hz";
            ++compared;
        }
    }
    EXPECT_GT (compared, 100);
}

// Hard ground, source and listener 0.3 m up, 200 m apart: the reflection arrives with the direct
// sound and as loud, +6.02 dB at low frequencies.
TEST (EngineGround, HardGroundAtGrazingIncidenceDoublesTheSound)
{
    const auto on = impulseResponse ({ farsound::Ground::hard, 200.0, 0.3, 0.3 }, 1 << 15);
    const auto off = impulseResponse ({ farsound::Ground::off, 200.0, 0.3, 0.3 }, 1 << 15);
    for (double hz : { 50.0, 100.0, 200.0 })
        EXPECT_NEAR (excessDb (on, off, hz), 20.0 * std::log10 (2.0), 0.05) << hz << " Hz";
}

// Source and listener 30 m above a hard ground, 40 m apart: an impulse arrives twice, over the
// direct path (40 m) and over the reflected one (72.1 m), each at its length over c; without the
// travel delay the direct sound is heard at once and the reflection after the paths' difference.
// The reflection's delay is read from its phase against the direct sound's from 200 Hz to 1 kHz
// (to half a sample), its level there is r1 / r2; the peaks fall on the arrival times, the
// reflection's up to 3 samples later: the air over its longer path disperses it.
TEST (EngineGround, TheReflectionArrivesAtItsOwnPathLengthOverC)
{
    const double c = farsound::speedOfSoundFromNormalised (farsound::defaultOf (Parameter::temperature),
                                                           farsound::defaultOf (Parameter::humidity), 0.0f);
    const double direct = 40.0, reflected = std::sqrt (40.0 * 40.0 + 60.0 * 60.0);
    const double difference = (reflected - direct) / c * rate;
    for (auto travel : { farsound::Travel::off, farsound::Travel::doppler })
    {
        SCOPED_TRACE (farsound::travelChoices[(size_t) travel]);
        const auto on = impulseResponse ({ farsound::Ground::hard, direct, 30.0, 30.0, travel }, 1 << 15);
        const auto off = impulseResponse ({ farsound::Ground::off, direct, 30.0, 30.0, travel }, 1 << 15);
        std::vector<float> reflection (on.size());
        for (size_t n = 0; n < on.size(); ++n)
            reflection[n] = on[n] - off[n];

        auto relative = [&] (double hz) { return spectrumAt (reflection, hz) / spectrumAt (off, hz); };
        // The phase left after taking the expected delay out, over 200 Hz to 1 kHz.
        auto residual = [&] (double hz) { return std::arg (relative (hz) * std::polar (1.0, 2.0 * pi * hz / rate * difference)); };
        const double delay = difference - (residual (1000.0) - residual (200.0)) / (2.0 * pi * 800.0 / rate);
        EXPECT_NEAR (delay, difference, 0.5);
        EXPECT_NEAR (std::abs (relative (100.0)), direct / reflected, 0.01);

        const double start = travel == farsound::Travel::off ? 0.0 : direct / c * rate;
        EXPECT_NEAR ((double) loudestIn (off, start - 50.0, start + 50.0), start, 1.0);
        const double late = (double) loudestIn (reflection, start + difference - 50.0, start + difference + 50.0) - (start + difference);
        EXPECT_GE (late, -1.0);
        EXPECT_LE (late, 3.0);
    }
}

// A pass-by with the travel time (Doppler) over a hard ground, source and listener 10 m up,
// 15 m apart at the closest, 25 m/s, a 1 kHz tone: the direct sound (the output without the
// ground) and the reflection (what the ground adds) are each heard at the pitch their own path
// gives. The heard phase is the emission time's, 2 pi f te(t) with t = te + r(te) / c, so a
// window's mean frequency is f (te(end) - te(start)) / its length, for r the direct path's length
// and for the reflected one's, sqrt (r^2 + 4 hs hl); near the closest point the two differ by
// up to 1.7 Hz.
TEST (EngineGround, InAPassByEachPathHasItsOwnDopplerShift)
{
    const double c = farsound::speedOfSoundFromNormalised (farsound::defaultOf (Parameter::temperature),
                                                           farsound::defaultOf (Parameter::humidity), 0.0f);
    constexpr double hz = 1000.0, speed = 25.0, closest = 15.0, height = 10.0, seconds = 6.0;
    constexpr int step = 64;
    auto direct = [&] (double te) { return std::hypot (closest, speed * (te - seconds / 2.0)); };
    auto reflected = [&] (double te) { return std::sqrt (direct (te) * direct (te) + 4.0 * height * height); };

    auto render = [&] (farsound::Ground ground) {
        EngineRig rig;
        rig.set ("travel", farsound::normalisedChoice (Parameter::travel, (int) farsound::Travel::doppler));
        rig.set ("ground", farsound::normalisedChoice (Parameter::ground, (int) ground));
        rig.set ("sourceHeight", (float) farsound::scales::normalisedHeightForMetres (height));
        rig.set ("listenerHeight", (float) farsound::scales::normalisedHeightForMetres (height));
        rig.set ("distance", distanceForMetres (direct (0.0)));
        rig.prepare (rate, 1);
        const int total = (int) (seconds * rate);
        std::vector<float> out;
        for (int start = 0; start < total; start += step)
        {
            // As the renderer gives a path: each step's value is the distance of its last sample.
            rig.set ("distance", distanceForMetres (direct ((start + step - 1) / rate)));
            AudioBlock block (1, step);
            for (int i = 0; i < step; ++i)
                block.setSample (0, i, 0.5f * (float) std::sin (2.0 * pi * hz * (start + i) / rate));
            rig.process (block);
            out.insert (out.end(), block.channel (0).begin(), block.channel (0).end());
        }
        return out;
    };
    const auto off = render (farsound::Ground::off);
    const auto on = render (farsound::Ground::hard);
    std::vector<float> reflection (on.size());
    for (size_t n = 0; n < on.size(); ++n)
        reflection[n] = on[n] - off[n];

    // The emission time heard at t over a path.
    auto emitted = [&] (auto length, double t) {
        double te = t - length (t) / c;
        for (int i = 0; i < 50; ++i)
            te = t - length (te) / c;
        return te;
    };
    const auto window = (size_t) (0.05 * rate);
    double worstDirect = 0.0, worstReflected = 0.0, largestSplit = 0.0;
    for (size_t from = (size_t) (0.5 * rate); from + window < on.size(); from += window)
    {
        const double a = (double) from / rate, b = (double) (from + window) / rate;
        const double heardDirect = hz * (emitted (direct, b) - emitted (direct, a)) / (b - a);
        const double heardReflected = hz * (emitted (reflected, b) - emitted (reflected, a)) / (b - a);
        worstDirect = std::max (worstDirect, std::abs (toneFrequency (off, from, from + window, rate) - heardDirect));
        worstReflected = std::max (worstReflected, std::abs (toneFrequency (reflection, from, from + window, rate) - heardReflected));
        largestSplit = std::max (largestSplit, std::abs (heardDirect - heardReflected));
    }
    EXPECT_LT (worstDirect, 0.2);
    EXPECT_LT (worstReflected, 0.2);
    EXPECT_GT (largestSplit, 1.0); // the case tells the paths apart
    std::printf ("pass-by: direct %.3f Hz, reflection %.3f Hz off the closed form; the paths differ by up to %.2f Hz\n", worstDirect,
                 worstReflected, largestSplit);
}
