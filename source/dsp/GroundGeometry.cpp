#include "GroundGeometry.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
double nonNegative (double x) noexcept { return x > 0.0 && std::isfinite (x) ? x : 0.0; }
} // namespace

GroundPath groundPath (double directDistance, double sourceHeight, double listenerHeight) noexcept
{
    const double r1 = nonNegative (directDistance), hl = nonNegative (listenerHeight);
    double hs = nonNegative (sourceHeight);
    const double rise = hs - hl;
    double horizontal = 0.0;
    if (r1 <= std::abs (rise))
        hs = rise > 0.0 ? hl + r1 : hl - r1; // straight above or below, at the distance asked for
    else
        horizontal = std::sqrt ((r1 - rise) * (r1 + rise));
    const double heights = hs + hl;
    const double r2 = std::max (std::hypot (horizontal, heights), r1); // rounding never makes it shorter
    return { r1, r2, horizontal, hs, r2 > 0.0 ? std::min (heights / r2, 1.0) : 0.0 };
}

double sphericalSpreadingRatio (const GroundPath& path) noexcept { return path.reflected > 0.0 ? path.direct / path.reflected : 1.0; }
} // namespace farsound
