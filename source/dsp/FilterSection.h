#pragma once

namespace farsound
{
// One second-order section of the running cascade: coefficients normalised by a0, and the
// two state registers of the transposed direct form II.
struct FilterSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
};
} // namespace farsound
