#pragma once

#include <complex>

// Complex division by the textbook formula. std::complex's own division guards against
// overflow, underflow and infinities through a library call that costs more than everything
// else the ground reflection computes per frequency; its values (impedances, numerical
// distances, reflection coefficients) stay many orders of magnitude inside double's range.
// Pure functions: safe on any thread.
namespace farsound
{
inline std::complex<double> plainReciprocal (std::complex<double> b) noexcept
{
    const double scale = 1.0 / (b.real() * b.real() + b.imag() * b.imag());
    return { b.real() * scale, -b.imag() * scale };
}

inline std::complex<double> plainDivide (std::complex<double> a, std::complex<double> b) noexcept { return a * plainReciprocal (b); }
} // namespace farsound
