// Travel time and Doppler: the band-limited delay on its own, then through the renderer.
#include "TravelTime.h"
#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace farsound::render;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// THD+N of a stretch of a sine of known frequency: the residual after a least-squares fit of
// sine, cosine and offset, relative to the fitted tone, in dB.
double thdPlusNoiseDb (const float* x, int n, double hz)
{
    double ss = 0, sc = 0, s1 = 0, cc = 0, c1 = 0, ys = 0, yc = 0, y1 = 0;
    for (int i = 0; i < n; ++i)
    {
        const double s = std::sin (2.0 * pi * hz * i / rate), c = std::cos (2.0 * pi * hz * i / rate);
        ss += s * s; sc += s * c; s1 += s; cc += c * c; c1 += c;
        ys += x[i] * s; yc += x[i] * c; y1 += x[i];
    }
    // Solve the 3 x 3 normal equations by Cramer's rule.
    const double m[3][3] = { { ss, sc, s1 }, { sc, cc, c1 }, { s1, c1, (double) n } };
    const double v[3] = { ys, yc, y1 };
    auto det = [] (const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
             + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double coefficient[3];
    for (int k = 0; k < 3; ++k)
    {
        double t[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t[r][c] = c == k ? v[r] : m[r][c];
        coefficient[k] = det (t) / det (m);
    }
    double residual = 0.0, tone = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double fit = coefficient[0] * std::sin (2.0 * pi * hz * i / rate) + coefficient[1] * std::cos (2.0 * pi * hz * i / rate) + coefficient[2];
        residual += (x[i] - fit) * (x[i] - fit);
        tone += (fit - coefficient[2]) * (fit - coefficient[2]);
    }
    return 10.0 * std::log10 (residual / tone);
}
} // namespace

TEST (TravelTime, FractionalDelayKeepsASineClean)
{
    // A 1 kHz sine at -6 dBFS delayed by 100.5 samples, a fixed half-sample fraction.
    const double c = farsound::speedOfSound (20.0, 70.0, 101325.0);
    const SourcePath path ({ 100.5 * c / rate }, 48000);
    long emitted = 0;
    ArrivalResampler arrival (1, rate, path, c, 48000, 512, [&] (juce::AudioBuffer<float>& block) {
        const int n = (int) std::min<long> (block.getNumSamples(), 48000 - emitted);
        for (int i = 0; i < n; ++i)
            block.setSample (0, i, (float) (0.5 * std::sin (2.0 * pi * 1000.0 * (double) (emitted + i) / rate)));
        emitted += n;
        return n;
    });
    EXPECT_EQ (arrival.outputLength(), 48000 + 101);

    juce::AudioBuffer<float> out (1, (int) arrival.outputLength());
    arrival.render (out, out.getNumSamples());
    // The steady middle: well clear of the start and the end of the tone.
    const float* x = out.getReadPointer (0) + 2000;
    EXPECT_LT (thdPlusNoiseDb (x, 40000, 1000.0), -90.0);
    // The tone itself arrives 100.5 samples late: at output sample 2000 + 100.5 its phase is 2000's.
    EXPECT_NEAR (0.5 * (x[100] + x[101]), 0.5 * std::sin (2.0 * pi * 1000.0 * 2000.0 / rate), 0.01);
}
