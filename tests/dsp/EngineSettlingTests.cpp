// The engine after a large, fast change of its controls (a thrown knob, a preset) and while a
// tone's distance sweeps: the incoming cascade must have settled before it is heard, so the
// change adds nothing below the tone beyond what its own change of level does, and a sweep
// leaves no clicks above it.
#include "EngineRig.h"
#include "ToneAnalysis.h"
#include "StreamCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iostream>
#include <vector>

using namespace testing_support;
namespace tone = farsound::tone;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr double toneHz = 1000.0;
constexpr float classic = 0.0f, precise = 1.0f;

// The peak of x[from, to) after a band-pass of 100 to 400 Hz (both filters run from x's start).
double bandPeak (const std::vector<double>& x, size_t from, size_t to)
{
    tone::Butterworth8 high (100.0, rate), low (400.0, rate, false);
    double peak = 0.0;
    for (size_t n = 0; n < to; ++n)
    {
        const double v = low (high (x[n]));
        if (n >= from)
            peak = std::max (peak, std::abs (v));
    }
    return peak;
}

// The tone's complex amplitude over y[from, from + length) by least squares (whole periods).
std::complex<double> tonePhasor (const std::vector<double>& y, size_t from, size_t length)
{
    std::complex<double> sum = 0.0;
    for (size_t n = from; n < from + length; ++n)
        sum += y[n] * std::polar (1.0, -2.0 * pi * toneHz * (double) n / rate);
    return 2.0 * sum / (double) length;
}

double db (double ratio) { return 20.0 * std::log10 (ratio + 1.0e-300); }

// Sets the values of a change's start (t = 0) or end (t = 1).
using Setting = void (*) (EngineRig&, float t);

// A 1 kHz tone at 0.5 through the engine in 64-sample blocks (channel 0 of two); the targets
// are set from setting before each block, t rising from 0 to 1 over rampSamples from changeAt
// (rampSamples 0: one change at changeAt).
std::vector<double> runTone (float design, Setting setting, int totalSamples, int changeAt, int rampSamples)
{
    CerrCapture quiet; // a change may pass the diagnostic window
    EngineRig rig;
    rig.set ("design", design);
    setting (rig, 0.0f);
    rig.prepare (rate);

    std::vector<double> out ((size_t) totalSamples);
    AudioBlock block (2, 64);
    for (int start = 0; start < totalSamples; start += 64)
    {
        const float t = rampSamples <= 0 ? (start >= changeAt ? 1.0f : 0.0f)
                                         : (float) std::clamp ((double) (start - changeAt) / rampSamples, 0.0, 1.0);
        setting (rig, t);
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, (float) (0.5 * std::sin (2.0 * pi * toneHz * (start + i) / rate)));
        rig.process (block);
        for (int i = 0; i < 64 && start + i < totalSamples; ++i)
            out[(size_t) (start + i)] = block.getSample (0, i);
    }
    rig.engine->writePendingDiagnostics();
    return out;
}

void distanceStep (EngineRig& rig, float t) { rig.set ("distance", distanceForMetres (t < 0.5f ? 300.0 : 3000.0)); }

// A preset: distance, temperature (20 C to 5 C) and humidity (70 % to 25 %) at once.
void presetChange (EngineRig& rig, float t)
{
    distanceStep (rig, t);
    rig.set ("temperature", t < 0.5f ? 0.625f : 0.4375f);
    rig.set ("humidity", t < 0.5f ? 0.7f : 0.25f);
}

struct ThrownKnob
{
    double changeDb, gainDb; // 100 to 400 Hz peaks under the settled tone: the change's, the gain's
};

// A setting thrown from its start to its end (one change of the targets): the 100 to 400 Hz
// content of the engine's output, and that of the same tone when only its level changes by as
// much, as the gain control does over the same glide (its value glides linearly, the level is
// its fourth power), measured the same way.
ThrownKnob throwKnob (float design, Setting setting)
{
    const int changeAt = 24000, total = 48000 + 24000;
    const auto y = runTone (design, setting, total, changeAt, 0);

    const int glide = (int) std::floor (farsound::Engine::smoothingSeconds * rate);
    const size_t fitLength = 4800; // 100 periods
    const auto before = tonePhasor (y, (size_t) changeAt - fitLength, fitLength);
    const auto after = tonePhasor (y, y.size() - fitLength, fitLength);

    const double root = std::pow (std::abs (after) / std::abs (before), 0.25);
    std::vector<double> gain (y.size());
    for (size_t n = 0; n < y.size(); ++n)
    {
        const double t = std::clamp (((double) n - changeAt + 1.0) / glide, 0.0, 1.0);
        gain[n] = std::real (before * std::pow (1.0 - (1.0 - root) * t, 4.0) * std::polar (1.0, 2.0 * pi * toneHz * (double) n / rate));
    }
    const size_t from = (size_t) changeAt, to = (size_t) changeAt + 14400; // 300 ms
    return { db (bandPeak (y, from, to) / std::abs (after)), db (bandPeak (gain, from, to) / std::abs (after)) };
}

// The distance swept from 10 m to 2 km over four seconds (targets every block) on a 1 kHz tone:
// the largest peak above 3 kHz relative to the tone's peak in each 10 ms window, in dB.
double sweepClickDb (float design)
{
    const int total = (int) (5.0 * rate), changeAt = (int) (0.5 * rate);
    CerrCapture quiet;
    const auto y = runTone (
        design,
        [] (EngineRig& rig, float t) {
            const float from = distanceForMetres (10.0), to = distanceForMetres (2000.0);
            rig.set ("distance", from + t * (to - from));
        },
        total, changeAt, (int) (4.0 * rate));

    tone::Butterworth8 high (3000.0, rate);
    const int window = (int) (rate / 100), settle = (int) (rate / 10);
    double tonePeak = 0.0, clickPeak = 0.0, worst = -300.0;
    for (int n = 0; n < total; ++n)
    {
        const double h = high (y[(size_t) n]);
        if (n < settle)
            continue;
        tonePeak = std::max (tonePeak, std::abs (y[(size_t) n]));
        clickPeak = std::max (clickPeak, std::abs (h));
        if ((n - settle) % window == window - 1)
        {
            worst = std::max (worst, db (clickPeak / tonePeak));
            tonePeak = clickPeak = 0.0;
        }
    }
    return worst;
}

const char* nameOf (float d) { return d == classic ? "Classic" : "Precise"; }
} // namespace

// A thrown control or a preset adds no more below the tone than the same change of level made by
// the gain control. Classic's own designs along a preset's glide step its level at 1 kHz by up to
// 0.9 dB from one redesign to the next (its anchors are refined anew as the curve steepens),
// while the tone is still 30 dB above where it settles: that row is allowed 5 dB.
TEST (EngineSettling, ThrownControlsAddNothingBelowTheTone)
{
    const struct
    {
        float design;
        const char* name;
        Setting setting;
        double allowanceDb;
    } cases[] = { { classic, "distance 300 m to 3 km", distanceStep, 3.0 },
                  { classic, "preset", presetChange, 5.0 },
                  { precise, "distance 300 m to 3 km", distanceStep, 3.0 },
                  { precise, "preset", presetChange, 3.0 } };
    for (const auto& c : cases)
    {
        const auto r = throwKnob (c.design, c.setting);
        std::cout << nameOf (c.design) << ", " << c.name << ": " << r.changeDb << " dB re the settled tone (the gain alone " << r.gainDb
                  << " dB)\n";
        EXPECT_LE (r.changeDb, r.gainDb + c.allowanceDb) << nameOf (c.design) << ", " << c.name;
    }
}

// A fast sweep of a tone's distance leaves no clicks above it.
TEST (EngineSettling, SweepingToneHasNoClicks)
{
    for (float design : { classic, precise })
    {
        const double worst = sweepClickDb (design);
        std::cout << nameOf (design) << " sweep, 10 m to 2 km: clicks " << worst << " dB re the tone\n";
        EXPECT_LE (worst, -60.0) << nameOf (design);
    }
}
