#include "StateVariableHandOver.h"

#include <cmath>

namespace farsound
{
bool StateVariableHandOver::outputsFromIntegrators (double b0, double b1, double b2, double a1, double a2, Outputs& out) noexcept
{
    // The section as the bilinear transform of (m0 s^2 + m1 s + m2) / (s^2 + k s + 1) with the
    // corner prewarped to g: its high-, band- and low-pass mixed.
    const double plus = 1.0 + a1 + a2, minus = 1.0 - a1 + a2;
    if (! (plus > 0.0 && minus > 0.0 && a2 < 1.0))
        return false;
    const double g2 = plus / minus, g = std::sqrt (g2);
    const double k = 2.0 * (1.0 - a2) / (g * minus);
    const double d0 = 1.0 + g * (g + k);
    const double m0 = (b0 - b1 + b2) * d0 / 4.0;
    const double m1 = (b0 - b2) * d0 / (2.0 * g);
    const double m2 = (b0 + b1 + b2) * d0 / (4.0 * g2);

    // Without input the integrators i1, i2 give v1 = c1 i1 - c2 i2, v2 = c2 i1 + (1 - c3) i2 and
    // the output (m1 - k m0) v1 + (m2 - m0) v2, and move on to 2 v1 - i1 and 2 v2 - i2.
    const double c1 = 1.0 / d0, c2 = g * c1, c3 = g * c2;
    const double band = m1 - k * m0, low = m2 - m0;
    const double y1 = band * c1 + low * c2, y2 = low * (1.0 - c3) - band * c2;
    const double n11 = 2.0 * c1 - 1.0, n12 = -2.0 * c2, n21 = 2.0 * c2, n22 = 1.0 - 2.0 * c3;
    out = { y1, y2, y1 * n11 + y2 * n21, y1 * n12 + y2 * n22 };
    return std::isfinite (out.m00 + out.m01 + out.m10 + out.m11);
}

StateVariableHandOver::Way StateVariableHandOver::prepare (const FilterSection& from, const BiquadCoefficients& to) noexcept
{
    // Poles near DC: the prewarped pole frequency g = sqrt ((1 + a1 + a2) / (1 - a1 + a2)) below
    // 0.01, a pole frequency below about 0.3 % of the sample rate (150 Hz at 48 kHz).
    constexpr double nearDc = 0.01;
    const double plus = 1.0 + to.a1 + to.a2, minus = 1.0 - to.a1 + to.a2;
    if (! (plus > 0.0 && minus > 0.0 && plus < nearDc * nearDc * minus))
        return Way::signalHistory;

    constexpr double nearlyIdentity = 1.0e-9;
    if (std::abs (from.b0 - 1.0) <= nearlyIdentity && std::abs (from.b1 - from.a1) <= nearlyIdentity
        && std::abs (from.b2 - from.a2) <= nearlyIdentity)
        return Way::empty;
    if (! outputsFromIntegrators (from.b0, from.b1, from.b2, from.a1, from.a2, before)
        || ! outputsFromIntegrators (to.b0, to.b1, to.b2, to.a1, to.a2, after))
        return Way::empty;
    determinant = before.m00 * before.m11 - before.m01 * before.m10;
    if (! (std::isfinite (determinant) && determinant != 0.0))
        return Way::empty;
    oldA1 = from.a1;
    newA1 = to.a1;
    return Way::integrators;
}

void StateVariableHandOver::continueStates (double& s1, double& s2) const noexcept
{
    // The old states' first two outputs without input (the transposed direct form gives s1, then
    // s2 - a1 s1) give the integrator states, those the new section's outputs, and so its states.
    const double y0 = s1, y1 = s2 - oldA1 * s1;
    const double i1 = (before.m11 * y0 - before.m01 * y1) / determinant;
    const double i2 = (before.m00 * y1 - before.m10 * y0) / determinant;
    const double z0 = after.m00 * i1 + after.m01 * i2, z1 = after.m10 * i1 + after.m11 * i2;
    s1 = z0;
    s2 = z1 + newA1 * z0;
}
} // namespace farsound
