#pragma once

#include <complex>

// The Faddeeva function w(z) = exp(-z^2) erfc(-iz) in double precision, by Weideman's rational
// expansion (J. A. C. Weideman, "Computation of the complex error function", SIAM J. Numer.
// Anal. 31 (5), 1994, 1497-1518) with 32 terms in the upper half-plane and the reflection
// w(z) = 2 exp(-z^2) - w(-z) below it. Relative error below 1e-12 (checked against an
// independent table); |z| up to 1e150.
// Pure functions: no state after load, no allocation, safe on any thread.
namespace farsound
{
std::complex<double> faddeeva (std::complex<double> z) noexcept;

// w of count values at once (several evaluated side by side, which is much faster).
void faddeeva (const std::complex<double>* z, std::complex<double>* w, int count) noexcept;
} // namespace farsound
