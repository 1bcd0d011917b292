// The ground reflection's physics: the image-source geometry, the Faddeeva function, the
// numerical distance, F(w) and Q against SciPy's values, and their limits.
#include "GroundReference.h"

#include "dsp/Faddeeva.h"
#include "dsp/GroundGeometry.h"
#include "dsp/GroundReflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace farsound;
using Complex = std::complex<double>;

namespace
{
constexpr double speed = 343.0;
constexpr double pi = 3.14159265358979323846;

double relativeError (Complex got, Complex expected) { return std::abs (got - expected) / std::max (std::abs (expected), 1e-300); }
} // namespace

TEST (GroundGeometry, ImageSourceAndClampedCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        double r1, hs, hl;
        double horizontal, sourceHeight, r2, sine;
    } cases[] = {
        { "3-4-5 triangle", 5.0, 4.0, 1.0, 4.0, 4.0, std::sqrt (16.0 + 25.0), 5.0 / std::sqrt (41.0) },
        { "both heights 0: grazing", 100.0, 0.0, 0.0, 100.0, 0.0, 100.0, 0.0 },
        { "source above, too close: straight above", 5.0, 20.0, 1.5, 0.0, 6.5, 8.0, 1.0 },
        { "source below, too close: straight below", 1.0, 0.0, 5.0, 0.0, 4.0, 9.0, 1.0 },
        { "exactly the heights' difference", 8.5, 10.0, 1.5, 0.0, 10.0, 11.5, 1.0 },
        { "distance 0: at the listener", 0.0, 3.0, 2.0, 0.0, 2.0, 4.0, 1.0 },
        { "everything 0", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
        { "negative and NaN count as 0", nan, -2.0, nan, 0.0, 0.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto p = groundPath (c.r1, c.hs, c.hl);
        EXPECT_NEAR (p.horizontal, c.horizontal, 1e-12) << c.what;
        EXPECT_NEAR (p.sourceHeight, c.sourceHeight, 1e-12) << c.what;
        EXPECT_NEAR (p.reflected, c.r2, 1e-12) << c.what;
        EXPECT_NEAR (p.grazingSine, c.sine, 1e-12) << c.what;
        EXPECT_GE (p.reflected, p.direct) << c.what;
        EXPECT_TRUE (std::isfinite (sphericalSpreadingRatio (p))) << c.what;
    }
    EXPECT_EQ (sphericalSpreadingRatio (groundPath (0.0, 0.0, 0.0)), 1.0);
}

TEST (GroundPhysics, FaddeevaAgainstScipy)
{
    for (const auto& c : groundReference::faddeevaCases)
        EXPECT_LT (relativeError (faddeeva (c.z.value()), c.w.value()), 1e-12) << c.z.re << " " << c.z.im;
}

TEST (GroundPhysics, NumericalDistanceBoundaryLossAndReflectionAgainstScipy)
{
    for (const auto& c : groundReference::componentCases)
    {
        const auto& surface = groundSurface ((Ground) c.ground);
        const auto path = groundPath (c.r1, c.hs, c.hl);
        const double kr = 2.0 * pi * c.hz / speed * path.reflected;
        const Complex w = numericalDistance (kr, path.grazingSine, mikiImpedance (c.hz, surface.flowResistivityKPasPerM2));
        const auto where = ::testing::Message() << surface.name << " " << c.r1 << " m, " << c.hs << "/" << c.hl << " m, " << c.hz << " Hz";
        EXPECT_LT (relativeError (w, c.w.value()), 1e-12) << where;
        // F is 1 minus a term close to 1 where |w| is large: its error is absolute.
        EXPECT_LT (std::abs (boundaryLossFactor (c.w.value()) - c.f.value()), 1e-11) << where;
        EXPECT_LT (relativeError (sphericalReflection (reflectionTerms (surface, path, speed), c.hz), c.q.value()), 1e-10) << where;
    }
}

TEST (GroundPhysics, Limits)
{
    // F(0) = 1, so Q = 1 however the plane wave reflects; far out F follows the Faddeeva
    // function's asymptotic series, -1 / (2 w^2) (1 + 3 / (2 w^2) + 15 / (4 w^4)), so Q tends to Rp
    // (the subtraction leaves about 1e-8 of relative accuracy at |w| = 200).
    EXPECT_LT (std::abs (boundaryLossFactor (0.0) - 1.0), 1e-15);
    for (const Complex w : { Complex (60.0, 60.0), Complex (200.0, -20.0), Complex (0.0, 150.0) })
    {
        const Complex u = 1.0 / (w * w);
        const Complex asymptote = -0.5 * u * (1.0 + 1.5 * u + 3.75 * u * u);
        EXPECT_LT (std::abs (boundaryLossFactor (w) - asymptote), 1e-6 * std::abs (asymptote)) << w;
    }

    // Grass at grazing incidence: Rp = -1 at every frequency; Q is 1 at 0 Hz and tends to Rp
    // as k r2 grows (here 1 km at 20 kHz).
    const auto& grass = groundSurface (Ground::grass);
    const auto grazing = reflectionTerms (grass, groundPath (1000.0, 0.0, 0.0), speed);
    EXPECT_EQ (planeWaveReflection (mikiImpedance (500.0, grass.flowResistivityKPasPerM2), 0.0), Complex (-1.0));
    EXPECT_EQ (sphericalReflection (grazing, 0.0), Complex (1.0));
    EXPECT_LT (std::abs (sphericalReflection (grazing, 20000.0) - Complex (-1.0)), 0.01);

    // Steep incidence far above: Q -> Rp, the plane-wave coefficient of the surface impedance.
    const auto steep = groundPath (50.0, 50.0, 100.0);
    const Complex rp = planeWaveReflection (mikiImpedance (8000.0, grass.flowResistivityKPasPerM2), steep.grazingSine);
    EXPECT_LT (std::abs (sphericalReflection (reflectionTerms (grass, steep, speed), 8000.0) - rp), 1e-4);

    // Miki's impedance keeps a positive real part down to 1 Hz for every porous ground, so
    // |Rp| <= 1; rigid grounds reflect exactly 1, off nothing.
    for (const Ground g : { Ground::grass, Ground::snow, Ground::soil })
        for (const double f : { 1.0, 20.0, 20000.0 })
        {
            EXPECT_GT (mikiImpedance (f, groundSurface (g).flowResistivityKPasPerM2).real(), 1.0);
            EXPECT_LE (std::abs (planeWaveReflection (mikiImpedance (f, groundSurface (g).flowResistivityKPasPerM2), 0.3)), 1.0);
        }
    const auto path = groundPath (100.0, 1.8, 1.5);
    EXPECT_EQ (sphericalReflection (reflectionTerms (groundSurface (Ground::hard), path, speed), 500.0), Complex (1.0));
    EXPECT_EQ (sphericalReflection (reflectionTerms (groundSurface (Ground::water), path, speed), 500.0), Complex (1.0));
    EXPECT_EQ (sphericalReflection (reflectionTerms (groundSurface (Ground::off), path, speed), 500.0), Complex (0.0));
}
