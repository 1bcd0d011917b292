#include "FractionalKernels.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double kaiserBeta = 9.0; // about 90 dB down in the stop band

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace

FractionalKernels::FractionalKernels()
{
    for (int b = 0; b < numBanks; ++b)
    {
        const double fc = cutoff / (1.0 + (double) b / banksPerOctave);
        // Half the span in samples, even so the taps are a multiple of 4.
        int halfSpan = (int) std::ceil (zeroCrossings / fc);
        halfSpan += halfSpan % 2;
        const int n = 2 * halfSpan;
        tapCounts[b] = n;

        auto& table = rows[b];
        table.assign ((size_t) ((phases + 1) * n), 0.0f);
        for (int p = 0; p <= phases; ++p)
        {
            const double fraction = (double) p / phases;
            double row[maxTaps];
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double x = fraction - (double) (i - halfSpan + 1); // from the read point
                const double r = x / halfSpan;
                const double window = std::abs (r) < 1.0 ? besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta) : 0.0;
                const double arg = pi * fc * x;
                row[i] = fc * (arg == 0.0 ? 1.0 : std::sin (arg) / arg) * window;
                sum += row[i];
            }
            // Unity gain at DC for every fraction: a moving read point does not ripple the level.
            for (int i = 0; i < n; ++i)
                table[(size_t) (p * n + i)] = (float) (row[i] / sum);
        }
    }
}

const FractionalKernels& FractionalKernels::shared()
{
    static const FractionalKernels kernels;
    return kernels;
}

FractionalKernels::Rows FractionalKernels::rowsAt (int bank, double fraction) const noexcept
{
    const int n = tapCounts[bank];
    const double scaled = fraction * phases;
    const int p = std::clamp ((int) scaled, 0, phases - 1);
    const float* lower = rows[bank].data() + (size_t) (p * n);
    return { lower, lower + n, (float) (scaled - p) };
}

void FractionalKernels::kernelAt (int bank, double fraction, float* out) const noexcept
{
    const auto r = rowsAt (bank, fraction);
    for (int i = 0; i < tapCounts[bank]; ++i)
        out[i] = r.lower[i] + r.blend * (r.upper[i] - r.lower[i]);
}

int FractionalKernels::bankFor (double compression) noexcept
{
    if (! (compression > 1.0))
        return 0;
    return std::min (numBanks - 1, (int) std::ceil ((compression - 1.0) * banksPerOctave - 1.0e-9));
}
} // namespace farsound
