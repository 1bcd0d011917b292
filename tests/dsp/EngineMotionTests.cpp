// The engine while its controls move: sweeps on a sine without jumps beyond the sine's own or
// boost, design switches without a jump, and a moving tone without clicks at the redesign
// boundaries.
#include "EngineRig.h"
#include "StreamCapture.h"
#include "ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_support;
using farsound::tone::HighPass;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Runs a sine at hz and 0.5 through a processor in 64-sample blocks while setValues(p, t) moves
// parameters over t = 0..1; each output sample goes to observe(input, output, index).
void runSine (float design, double rate, double seconds, double hz, const std::function<void (EngineRig&, float)>& setValues,
              const std::function<void (double, double, int)>& observe)
{
    CerrCapture quiet; // a distance sweep passes the diagnostic window
    EngineRig p;
    setParam (p, "design", design);
    setValues (p, 0.0f);
    p.prepare (rate);

    const int total = (int) (seconds * rate);
    const double w = 2.0 * pi * hz / rate;
    AudioBlock b (2, 64);
    for (int start = 0; start < total; start += 64)
    {
        setValues (p, (float) start / (float) total);
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, (float) (0.5 * std::sin (w * (start + i))));
        const auto in = b;
        process (p, b);
        for (int i = 0; i < 64; ++i)
            observe (in.getSample (0, i), b.getSample (0, i), start + i);
    }
    p.engine->writePendingDiagnostics();
}

struct SweepResult
{
    double jumpRatio; // largest output step over the input's largest step
    double peakDb;    // output peak over input peak
};

SweepResult sweep (float design, double rate, double seconds, const std::function<void (EngineRig&, float)>& setValues)
{
    double inJump = 0.0, outJump = 0.0, inPeak = 0.0, outPeak = 0.0, lastIn = 0.0, lastOut = 0.0;
    runSine (design, rate, seconds, 220.0, setValues, [&] (double x, double y, int n) {
        if (n > 0)
        {
            inJump = std::max (inJump, std::abs (x - lastIn));
            outJump = std::max (outJump, std::abs (y - lastOut));
        }
        inPeak = std::max (inPeak, std::abs (x));
        outPeak = std::max (outPeak, std::abs (y));
        lastIn = x;
        lastOut = y;
    });
    return { outJump / inJump, 20.0 * std::log10 (outPeak / inPeak) };
}

void distanceSweep (EngineRig& p, float t)
{
    // 3 m to 2.3 km, even in the stored value
    const float from = distanceForMetres (3.0), to = distanceForMetres (2300.0);
    setParam (p, "distance", from + t * (to - from));
}
void temperatureSweep (EngineRig& p, float t) { setParam (p, "temperature", t); } // -30 .. 50 C
void humiditySweep (EngineRig& p, float t) { setParam (p, "humidity", t); }       // 0 .. 100 %
// Where the curve's low end moves fast: Precise's sections with corners of a few hertz used to
// take up a slow swing (+0.3 to +0.5 dB at 1 km, +3.4 dB at 5 km in dry air at 48 kHz).
void humiditySweepAt1km (EngineRig& p, float t)
{
    setParam (p, "distance", distanceForMetres (1000.0));
    setParam (p, "humidity", t);
}
void temperatureSweepAt5kmDry (EngineRig& p, float t)
{
    setParam (p, "distance", distanceForMetres (5000.0));
    setParam (p, "humidity", 0.05f);
    setParam (p, "temperature", t);
}

const struct
{
    const char* name;
    void (*set) (EngineRig&, float);
} sweeps[] = { { "distance", distanceSweep },
               { "temperature", temperatureSweep },
               { "humidity", humiditySweep },
               { "humidity at 1 km", humiditySweepAt1km },
               { "temperature at 5 km, 5 %", temperatureSweepAt5kmDry } };

constexpr float classic = 0.0f, precise = 1.0f;

} // namespace

TEST (EngineMotion, SweepsWithoutJumpsOrBoost)
{
    for (const auto& s : sweeps)
    {
        for (double rate : { 48000.0, 8000.0 })
        {
            const auto r = sweep (precise, rate, 2.0, s.set);
            EXPECT_LE (r.jumpRatio, 1.2) << "Precise " << s.name << " at " << rate;
            EXPECT_LE (r.peakDb, 0.1) << "Precise " << s.name << " at " << rate;
        }
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto r = sweep (classic, rate, 2.0, s.set);
            EXPECT_LE (r.jumpRatio, 1.2) << "Classic " << s.name << " at " << rate;
            EXPECT_LE (r.peakDb, 0.1) << "Classic " << s.name << " at " << rate;
        }
        // Classic at the low rates: anchors at or above Nyquist no longer steer it.
        for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0 })
            EXPECT_LE (sweep (classic, rate, 2.0, s.set).peakDb, 0.5) << "Classic " << s.name << " at " << rate;
    }
}

TEST (EngineMotion, SwitchingDesignsWhilePlayingMakesNoJump)
{
    for (const auto& [from, to] : { std::pair { classic, precise }, std::pair { precise, classic } })
    {
        const auto r = sweep (from, 48000.0, 0.5, [from = from, to = to] (EngineRig& p, float t) {
            setParam (p, "distance", distanceForMetres (1000.0));
            setParam (p, "design", t < 0.5f ? from : to);
        });
        EXPECT_LE (r.jumpRatio, 1.0) << from << " -> " << to;
    }
}

// A 1 kHz tone moving from 50 m to 1.5 km over 10 s: a smooth glide leaves nothing above 3 kHz,
// so anything there is a click. Measured against the tone's own level in 10 ms windows. (Precise
// fades its redesigns in and stays near -77 dB; it stayed near -50 dB when it stepped its
// coefficients without a fade.)
TEST (EngineMotion, MovingToneHasNoClicks)
{
    for (float design : { classic, precise })
    {
        for (double rate : { 44100.0, 48000.0 })
        {
            HighPass highPass (3000.0, rate);
            const int window = (int) (rate / 100), settle = (int) (rate / 10);
            double tonePeak = 0.0, clickPeak = 0.0, worstDb = -300.0, worstSeconds = 0.0;
            runSine (
                design, rate, 10.0, 1000.0,
                [] (EngineRig& p, float t) {
                    const float from = distanceForMetres (50.0), to = distanceForMetres (1500.0);
                    setParam (p, "distance", from + t * (to - from));
                },
                [&] (double, double y, int n) {
                    const double high = highPass (y);
                    if (n < settle)
                        return;
                    tonePeak = std::max (tonePeak, std::abs (y));
                    clickPeak = std::max (clickPeak, std::abs (high));
                    if ((n - settle) % window == window - 1)
                    {
                        const double db = 20.0 * std::log10 (clickPeak / tonePeak + 1.0e-15);
                        if (db > worstDb)
                        {
                            worstDb = db;
                            worstSeconds = n / rate;
                        }
                        tonePeak = clickPeak = 0.0;
                    }
                });
            EXPECT_LE (worstDb, design == classic ? -50.0 : -60.0)
                << (design == classic ? "Classic" : "Precise") << " at " << rate << ", " << worstSeconds << " s";
        }
    }
}
