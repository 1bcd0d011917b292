#pragma once

#include <cmath>
#include <vector>

// Measurements of a recorded tone: its frequency from its zero crossings, its THD+N, and a
// high-pass to find what lies above it.
namespace farsound::tone
{
constexpr double pi = 3.14159265358979323846;

// The mean frequency of a tone over x[from, to): upward zero crossings, placed between samples
// by linear interpolation, counted from the first to the last.
inline double toneFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// An 8th-order Butterworth high- or low-pass at cornerHz (four cookbook sections), in double.
class Butterworth8
{
public:
    Butterworth8 (double cornerHz, double rate, bool high = true)
    {
        const double qs[] = { 0.50979558, 0.60134489, 0.89997622, 2.56291545 };
        const double w = 2.0 * pi * cornerHz / rate, cw = std::cos (w), sw = std::sin (w);
        for (int k = 0; k < 4; ++k)
        {
            const double alpha = sw / (2.0 * qs[k]), a0 = 1.0 + alpha;
            const double side = high ? (1.0 + cw) / 2.0 : (1.0 - cw) / 2.0;
            s[k] = { side / a0, (high ? -2.0 : 2.0) * side / a0, side / a0, -2.0 * cw / a0, (1.0 - alpha) / a0 };
        }
    }

    double operator() (double x)
    {
        for (auto& f : s)
        {
            const double y = f.b0 * x + f.z1;
            f.z1 = f.b1 * x - f.a1 * y + f.z2;
            f.z2 = f.b2 * x - f.a2 * y;
            x = y;
        }
        return x;
    }

private:
    struct Section
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    } s[4];
};
using HighPass = Butterworth8;

// THD+N of a stretch of a sine of known frequency: the residual after a least-squares fit of
// sine, cosine and offset, relative to the fitted tone, in dB.
inline double thdPlusNoiseDb (const float* x, int n, double hz, double rate)
{
    double ss = 0, sc = 0, s1 = 0, cc = 0, c1 = 0, ys = 0, yc = 0, y1 = 0;
    for (int i = 0; i < n; ++i)
    {
        const double s = std::sin (2.0 * pi * hz * i / rate), c = std::cos (2.0 * pi * hz * i / rate);
        ss += s * s;
        sc += s * c;
        s1 += s;
        cc += c * c;
        c1 += c;
        ys += x[i] * s;
        yc += x[i] * c;
        y1 += x[i];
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
        const double fit = coefficient[0] * std::sin (2.0 * pi * hz * i / rate) + coefficient[1] * std::cos (2.0 * pi * hz * i / rate)
                           + coefficient[2];
        residual += (x[i] - fit) * (x[i] - fit);
        tone += (fit - coefficient[2]) * (fit - coefficient[2]);
    }
    return 10.0 * std::log10 (residual / tone);
}
} // namespace farsound::tone
