#include "GroundReflection.h"

#include "Faddeeva.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
const Complex mikiCoefficient (5.50, 8.43);

Complex mikiFromPower (double scaledPower) noexcept { return 1.0 + mikiCoefficient * scaledPower; }

Complex distanceFromRoot (double rootKr, double grazingSine, Complex z) noexcept { return Complex (0.5, 0.5) * rootKr * (grazingSine + 1.0 / z); }
} // namespace

Complex mikiImpedance (double f, double sigma) noexcept { return mikiFromPower (std::pow (f / sigma, -mikiExponent)); }

Complex planeWaveReflection (Complex z, double grazingSine) noexcept
{
    const Complex zs = z * grazingSine;
    return (zs - 1.0) / (zs + 1.0);
}

Complex numericalDistance (double kr, double grazingSine, Complex z) noexcept
{
    return distanceFromRoot (std::sqrt (kr), grazingSine, z);
}

Complex boundaryLossFactor (Complex w) noexcept { return 1.0 + Complex (0.0, std::sqrt (pi)) * w * faddeeva (w); }

ReflectionTerms reflectionTerms (const GroundSurface& s, const GroundPath& path, double c) noexcept
{
    ReflectionTerms t {};
    t.reflects = s.reflects;
    t.rigid = s.rigid;
    t.grazingSine = path.grazingSine;
    t.impedanceScale = s.rigid || !s.reflects ? 0.0 : std::pow (s.flowResistivityKPasPerM2, mikiExponent);
    t.rootPathPerRootHz = std::sqrt (2.0 * pi * path.reflected / c);
    return t;
}

Complex sphericalReflection (const ReflectionTerms& t, double f) noexcept
{
    return sphericalReflection (t, f > 0.0 ? std::pow (f, -mikiExponent) : HUGE_VAL, std::sqrt (std::max (f, 0.0)));
}

Complex sphericalReflection (const ReflectionTerms& t, double frequencyPower, double rootFrequency) noexcept
{
    if (!t.reflects)
        return 0.0;
    if (t.rigid || !(frequencyPower < HUGE_VAL))
        return 1.0; // a rigid ground, or 0 Hz, where every ground's impedance is infinite
    const Complex z = mikiFromPower (frequencyPower * t.impedanceScale);
    const Complex rp = planeWaveReflection (z, t.grazingSine);
    const Complex w = distanceFromRoot (rootFrequency * t.rootPathPerRootHz, t.grazingSine, z);
    return rp + (1.0 - rp) * boundaryLossFactor (w);
}
} // namespace farsound
