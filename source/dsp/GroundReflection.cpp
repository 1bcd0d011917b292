#include "GroundReflection.h"

#include "Faddeeva.h"
#include "PlainComplex.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace farsound
{
namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
const Complex mikiCoefficient (5.50, 8.43);

Complex mikiFromPower (double scaledPower) noexcept { return 1.0 + mikiCoefficient * scaledPower; }

Complex distanceFromRoot (double rootKr, double grazingSine, Complex z) noexcept
{
    return Complex (0.5, 0.5) * rootKr * (grazingSine + 1.0 / z);
}
} // namespace

Complex mikiImpedance (double f, double sigma) noexcept { return mikiFromPower (std::pow (f / sigma, -mikiExponent)); }

Complex planeWaveReflection (Complex z, double grazingSine) noexcept
{
    const Complex zs = z * grazingSine;
    return (zs - 1.0) / (zs + 1.0);
}

Complex numericalDistance (double kr, double grazingSine, Complex z) noexcept { return distanceFromRoot (std::sqrt (kr), grazingSine, z); }

Complex boundaryLossFactor (Complex w) noexcept { return 1.0 + Complex (0.0, std::sqrt (pi)) * w * faddeeva (w); }

ReflectionTerms reflectionTerms (const GroundSurface& s, const GroundPath& path, double c) noexcept
{
    ReflectionTerms t {};
    t.reflects = s.reflects;
    t.rigid = s.rigid;
    t.grazingSine = path.grazingSine;
    t.impedanceScale = s.rigid || ! s.reflects ? 0.0 : std::pow (s.flowResistivityKPasPerM2, mikiExponent);
    t.rootPathPerRootHz = std::sqrt (2.0 * pi * path.reflected / c);
    return t;
}

Complex sphericalReflection (const ReflectionTerms& t, double f) noexcept
{
    const double power = f > 0.0 ? std::pow (f, -mikiExponent) : HUGE_VAL, root = std::sqrt (std::max (f, 0.0));
    Complex q;
    sphericalReflection (t, &power, &root, &q, 1);
    return q;
}

void sphericalReflection (const ReflectionTerms& t, const double* powers, const double* roots, Complex* q, int count) noexcept
{
    count = std::min (count, maxReflectionBatch);
    if (! t.reflects || t.rigid)
    {
        std::fill (q, q + count, t.reflects ? 1.0 : 0.0);
        return;
    }
    std::array<Complex, maxReflectionBatch> rp, w, fw;
    for (int i = 0; i < count; ++i)
    {
        if (! (powers[i] < HUGE_VAL))
        {
            rp[(size_t) i] = 1.0, w[(size_t) i] = 0.0; // 0 Hz, where the impedance is infinite
            continue;
        }
        const Complex z = mikiFromPower (powers[i] * t.impedanceScale);
        const Complex zs = z * t.grazingSine;
        rp[(size_t) i] = plainDivide (zs - 1.0, zs + 1.0);
        w[(size_t) i] = Complex (0.5, 0.5) * (roots[i] * t.rootPathPerRootHz) * (t.grazingSine + plainReciprocal (z));
    }
    faddeeva (w.data(), fw.data(), count);
    for (int i = 0; i < count; ++i)
    {
        const Complex f = 1.0 + Complex (0.0, std::sqrt (pi)) * w[(size_t) i] * fw[(size_t) i];
        q[i] = rp[(size_t) i] + (1.0 - rp[(size_t) i]) * f;
    }
}
} // namespace farsound
