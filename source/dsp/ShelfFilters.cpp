#include "ShelfFilters.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double twiceShelfQ = 1.44; // alpha = sin(w0) / (2 * 0.72)
} // namespace

ShelfCorner shelfCorner (double cornerHz, double sampleRate) noexcept
{
    const double corner = cornerHz < 20.0 ? 20.0 : std::min (cornerHz, 0.45 * sampleRate);
    const double w0 = twoPi * corner / sampleRate;
    return { std::cos (w0), std::sin (w0) };
}

BiquadCoefficients shelfWithCorner (double gainDb, const ShelfCorner& c) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double alpha = c.sw / twiceShelfQ;
    const double k = 2.0 * std::sqrt (A) * alpha;
    const double a0 = (A + 1.0) - (A - 1.0) * c.cw + k;

    BiquadCoefficients s;
    s.b0 = A * ((A + 1.0) + (A - 1.0) * c.cw + k) / a0;
    s.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c.cw) / a0;
    s.b2 = A * ((A + 1.0) + (A - 1.0) * c.cw - k) / a0;
    s.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c.cw) / a0;
    s.a2 = ((A + 1.0) - (A - 1.0) * c.cw - k) / a0;
    return s;
}

BiquadCoefficients highShelfCoefficients (double gainDb, double cornerHz, double sampleRate) noexcept
{
    return shelfWithCorner (gainDb, shelfCorner (cornerHz, sampleRate));
}

BiquadCoefficients prewarpedShelfCut (double cutDb, double k, double inverseQSquared) noexcept
{
    if (cutDb <= 0.0)
        return {};
    const double a = std::pow (10.0, -cutDb / 40.0);
    const double rootAOverQ = std::sqrt (a * inverseQSquared);
    const double k2 = k * k;
    const double a0 = 1.0 + rootAOverQ * k + a * k2;
    BiquadCoefficients s;
    s.b0 = a * (a + rootAOverQ * k + k2) / a0;
    s.b1 = a * 2.0 * (k2 - a) / a0;
    s.b2 = a * (a - rootAOverQ * k + k2) / a0;
    s.a1 = 2.0 * (a * k2 - 1.0) / a0;
    s.a2 = (1.0 - rootAOverQ * k + a * k2) / a0;
    return s;
}
} // namespace farsound
