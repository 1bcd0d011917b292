#include "Faddeeva.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace farsound
{
namespace
{
constexpr int terms = 32;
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

// Weideman's expansion, for Im z >= 0.
std::complex<double> upperHalfPlane (std::complex<double> z) noexcept
{
    const std::complex<double> iz (-z.imag(), z.real());
    const std::complex<double> denominator = table.L - iz;
    const std::complex<double> Z = (table.L + iz) / denominator;
    std::complex<double> p = table.a[terms - 1];
    for (int n = terms - 2; n >= 0; --n)
        p = p * Z + table.a[(size_t) n];
    const std::complex<double> reciprocal = 1.0 / denominator;
    return reciprocal * (2.0 * p * reciprocal + 1.0 / std::sqrt (pi));
}
} // namespace

std::complex<double> faddeeva (std::complex<double> z) noexcept
{
    if (z.imag() >= 0.0)
        return upperHalfPlane (z);
    // exp(-z^2) grows without bound deep in the lower half-plane: its exponent is limited so
    // the result stays finite.
    const std::complex<double> minusSquare = -z * z;
    const std::complex<double> e = std::exp (std::complex<double> (std::min (minusSquare.real(), 700.0), minusSquare.imag()));
    return 2.0 * e - upperHalfPlane (-z);
}
} // namespace farsound
