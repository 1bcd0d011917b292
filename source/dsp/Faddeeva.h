#pragma once

#include <complex>

// The Faddeeva function w(z) = exp(-z^2) erfc(-iz) in double precision, by Weideman's rational
// expansion (J. A. C. Weideman, "Computation of the complex error function", SIAM J. Numer.
// Anal. 31 (5), 1994, 1497-1518) with 32 terms in the upper half-plane and the reflection
// w(z) = 2 exp(-z^2) - w(-z) below it. Relative error below 1e-12 in the upper half-plane
// and wherever exp(-z^2) does not dominate below it (checked against an independent table).
// Pure function: no state after load, no allocation, safe on any thread.
namespace farsound
{
std::complex<double> faddeeva (std::complex<double> z) noexcept;
} // namespace farsound
