#include "Faddeeva.h"

#include "PlainComplex.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace farsound
{
namespace
{
constexpr int terms = 32;
constexpr int chunk = 8; // values evaluated side by side
constexpr double pi = 3.14159265358979323846;

// Weideman's coefficients: the cosine transform of exp(-t^2) (L^2 + t^2) sampled at
// t = L tan(theta / 2), computed once at load time as his FFT would.
struct WeidemanTable
{
    double L;
    std::array<double, terms> a {}; // a[n]: coefficient of Z^n

    WeidemanTable() noexcept : L (std::sqrt (terms / std::sqrt (2.0)))
    {
        constexpr int m = 2 * terms;
        std::array<double, m> sample {};
        for (int k = 0; k < m; ++k)
        {
            const double t = L * std::tan (k * pi / (2.0 * m));
            sample[(size_t) k] = std::exp (-t * t) * (L * L + t * t);
        }
        for (int n = 1; n <= terms; ++n)
        {
            double sum = sample[0];
            for (int k = 1; k < m; ++k)
                sum += 2.0 * sample[(size_t) k] * std::cos (pi * n * k / m);
            a[(size_t) n - 1] = sum / (2.0 * m);
        }
    }
};

const WeidemanTable table;

// Up to chunk values; the polynomial runs over all of them term by term, in real arithmetic,
// so the compiler can keep several in flight.
void faddeevaChunk (const std::complex<double>* z, std::complex<double>* w, int count) noexcept
{
    double zr[chunk], zi[chunk], ir[chunk], ii[chunk], br[chunk], bi[chunk], pr[chunk], pim[chunk];
    for (int i = 0; i < chunk; ++i)
    {
        // Below the real axis, -z is evaluated and reflected afterwards.
        const std::complex<double> v = i < count ? (z[i].imag() >= 0.0 ? z[i] : -z[i]) : std::complex<double> (0.0, 1.0);
        // 1 / (L - iz) and Z = (L + iz) / (L - iz) with iz = (-Im v, Re v).
        const auto reciprocal = plainReciprocal ({ table.L + v.imag(), -v.real() });
        const auto bigZ = std::complex<double> (table.L - v.imag(), v.real()) * reciprocal;
        zr[i] = v.real(), zi[i] = v.imag();
        ir[i] = reciprocal.real(), ii[i] = reciprocal.imag();
        br[i] = bigZ.real(), bi[i] = bigZ.imag();
        pr[i] = table.a[terms - 1], pim[i] = 0.0;
    }
    for (int n = terms - 2; n >= 0; --n)
        for (int i = 0; i < chunk; ++i)
        {
            const double re = pr[i] * br[i] - pim[i] * bi[i] + table.a[(size_t) n];
            pim[i] = pr[i] * bi[i] + pim[i] * br[i];
            pr[i] = re;
        }
    for (int i = 0; i < count; ++i)
    {
        const std::complex<double> reciprocal (ir[i], ii[i]);
        std::complex<double> value = reciprocal * (2.0 * std::complex<double> (pr[i], pim[i]) * reciprocal + 1.0 / std::sqrt (pi));
        if (z[i].imag() < 0.0)
        {
            // exp(-z^2) grows without bound deep in the lower half-plane: its exponent is
            // limited so the result stays finite.
            const double re = zi[i] * zi[i] - zr[i] * zr[i], im = -2.0 * zr[i] * zi[i];
            value = 2.0 * std::polar (std::exp (std::min (re, 700.0)), im) - value;
        }
        w[i] = value;
    }
}
} // namespace

void faddeeva (const std::complex<double>* z, std::complex<double>* w, int count) noexcept
{
    for (int start = 0; start < count; start += chunk)
        faddeevaChunk (z + start, w + start, std::min (chunk, count - start));
}

std::complex<double> faddeeva (std::complex<double> z) noexcept
{
    std::complex<double> w;
    faddeevaChunk (&z, &w, 1);
    return w;
}
} // namespace farsound
