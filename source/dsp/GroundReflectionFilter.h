#pragma once

#include "GroundFitBasis.h"

#include <array>

// The ground reflection's filter running on one channel: the parallel bank GroundFitBasis
// describes, in double precision. Audio thread only; never allocates.
namespace farsound
{
class GroundReflectionFilter
{
public:
    void reset() noexcept { re = {}, im = {}; }

    double process (double x, const GroundFitBasis& basis, const GroundReflectionCoefficients& c) noexcept
    {
        double y = c.direct * x;
        for (size_t k = 0; k < (size_t) GroundFitBasis::polePairs; ++k)
        {
            const auto p = basis.poles()[k];
            const double in = basis.inputScales()[k] * x;
            const double nextRe = p.real() * re[k] - p.imag() * im[k] + in;
            im[k] = p.imag() * re[k] + p.real() * im[k];
            re[k] = nextRe;
            y += c.re[k] * re[k] + c.im[k] * im[k];
        }
        return y;
    }

private:
    std::array<double, GroundFitBasis::polePairs> re {}, im {};
};
} // namespace farsound
