// The ground reflection's fitted filter: the excess attenuation it gives with the path
// difference's exact delay against SciPy's closed form, the exact cases, the running filter
// against its analytic response.
#include "GroundReference.h"

#include "dsp/AbsorptionModel.h"
#include "dsp/GroundReflectionDesign.h"
#include "dsp/GroundReflectionFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace farsound;
using Complex = std::complex<double>;

namespace
{
constexpr double speed = 343.0;
constexpr double pi = 3.14159265358979323846;

GroundReflectionInputs inputsFor (Ground ground, double r1, double hs, double hl, const AirTerms* air = nullptr)
{
    GroundReflectionInputs in;
    in.path = groundPath (r1, hs, hl);
    in.ground = ground;
    in.spreading = sphericalSpreadingRatio (in.path);
    in.speedOfSound = speed;
    in.air = air;
    return in;
}

// The realised excess attenuation: the direct sound plus the fitted filter's response times the
// path difference's delay.
double realisedExcessDb (const GroundFitBasis& basis, const GroundReflectionCoefficients& c, const GroundPath& path, double hz)
{
    const Complex delay = std::polar (1.0, -2.0 * pi * hz * (path.reflected - path.direct) / speed);
    return 20.0 * std::log10 (std::abs (1.0 + basis.response (c, hz) * delay));
}

// The first dip's centre as ground_reference.py defines it: in the first stretch from 20 Hz
// below -6 dB, the geometric mean of the edges where the curve is 3 dB above its minimum there,
// the minimum counted no lower than -20 dB; 0 if the curve starts in a dip or an edge lies past topHz.
template <typename Curve>
double firstDipHz (Curve curve, double topHz)
{
    constexpr int points = 8000;
    std::vector<double> f ((size_t) points), db ((size_t) points);
    for (size_t i = 0; i < (size_t) points; ++i)
        db[i] = curve (f[i] = 20.0 * std::pow (topHz / 20.0, (double) i / (points - 1)));
    size_t start = 0;
    while (start < f.size() && db[start] >= -6.0)
        ++start;
    if (start == 0 || start == f.size())
        return 0.0;
    size_t stop = start, m = start;
    for (; stop < f.size() && db[stop] < -6.0; ++stop)
        m = db[stop] < db[m] ? stop : m;
    const double level = std::max (db[m], -20.0) + 3.0;
    size_t lo = m, hi = m;
    while (lo > 0 && db[lo] < level)
        --lo;
    while (hi + 1 < f.size() && db[hi] < level)
        ++hi;
    if (db[lo] < level || db[hi] < level)
        return 0.0;
    const auto crossing = [&] (size_t i, size_t j) {
        const double t = (level - db[i]) / (db[j] - db[i]);
        return std::exp (std::log (f[i]) + t * (std::log (f[j]) - std::log (f[i])));
    };
    return std::sqrt (crossing (lo, lo + 1) * crossing (hi - 1, hi));
}
} // namespace

TEST (GroundFilter, ExcessAttenuationAgainstClosedForm)
{
    // Within 1 dB wherever the closed form is above -10 dB, over 20 Hz to 16 kHz (or 0.35 of the
    // sample rate), and the first dip's centre within 3 %, for every ground and geometry of the table.
    for (const double rate : { 48000.0, 8000.0, 44100.0, 192000.0 })
    {
        GroundFitBasis basis;
        basis.prepare (rate);
        const double top = std::min (16000.0, 0.35 * rate);
        for (const auto& c : groundReference::excessCases)
        {
            const auto in = inputsFor ((Ground) c.ground, c.r1, c.hs, c.hl);
            ASSERT_NEAR (in.path.reflected, c.r2, 1e-9 * c.r2);
            GroundReflectionCoefficients coefficients;
            designGroundReflection (basis, in, coefficients);
            const auto where = ::testing::Message() << rate << " Hz rate, " << groundSurface (in.ground).name << ", " << c.r1 << " m, "
                                                    << c.hs << "/" << c.hl << " m";
            double worst = 0.0, worstHz = 0.0;
            for (int i = 0; i < 120 && groundReference::referenceHz[i] <= top; ++i)
                if (c.excessDb[i] > -10.0)
                {
                    const double error = std::abs (realisedExcessDb (basis, coefficients, in.path, groundReference::referenceHz[i])
                                                   - c.excessDb[i]);
                    if (error > worst)
                        worst = error, worstHz = groundReference::referenceHz[i];
                }
            EXPECT_LT (worst, 1.0) << where << ", at " << worstHz << " Hz";
            if (c.firstDipHz > 0.0 && c.firstDipTopHz < top)
            {
                const double dip = firstDipHz ([&] (double hz) { return realisedExcessDb (basis, coefficients, in.path, hz); }, top);
                EXPECT_NEAR (dip, c.firstDipHz, 0.03 * c.firstDipHz) << where;
            }
        }
    }
}

TEST (GroundFilter, RigidAndOffAreExact)
{
    GroundFitBasis basis;
    basis.prepare (48000.0);
    const struct
    {
        Ground ground;
        double r1, hs, hl, direct;
    } cases[] = {
        { Ground::hard, 100.0, 0.0, 0.0, 1.0 },                                     // grazing: +6 dB at every frequency
        { Ground::water, 5.0, 4.0, 1.0, 5.0 / std::sqrt (41.0) },                   // the spreading ratio, nothing else
        { Ground::hard, 5.0, 20.0, 1.5, 5.0 / 8.0 },                                // source straight above
        { Ground::off, 20.0, 1.8, 1.5, 0.0 },                                       // no reflection
        { Ground::grass, std::numeric_limits<double>::quiet_NaN(), 1.8, 1.5, 0.0 }, // r1 = 0: spreading 0
    };
    for (const auto& c : cases)
    {
        GroundReflectionCoefficients coefficients;
        designGroundReflection (basis, inputsFor (c.ground, c.r1, c.hs, c.hl), coefficients);
        EXPECT_EQ (coefficients.direct, c.direct) << (int) c.ground << " " << c.r1;
        for (int k = 0; k < GroundFitBasis::polePairs; ++k)
            EXPECT_TRUE (coefficients.re[(size_t) k] == 0.0 && coefficients.im[(size_t) k] == 0.0) << (int) c.ground << " " << c.r1;
    }
    GroundReflectionCoefficients grazing;
    const auto in = inputsFor (Ground::hard, 100.0, 0.0, 0.0);
    designGroundReflection (basis, in, grazing);
    for (const double hz : { 20.0, 1000.0, 20000.0 })
        EXPECT_NEAR (realisedExcessDb (basis, grazing, in.path, hz), 20.0 * std::log10 (2.0), 1e-12);
}

TEST (GroundFilter, AirAbsorptionOverThePathDifference)
{
    // A hard ground with tall heights: the reflected path is 15 m longer, and in dry air that
    // takes several dB from the top octaves. The target keeps the pure-tone coefficient's
    // magnitude exactly, and the fit follows it.
    const auto air = computeAirTerms (293.15, 20.0);
    for (const double rate : { 48000.0, 96000.0 })
    {
        GroundFitBasis basis;
        basis.prepare (rate);
        const auto in = inputsFor (Ground::hard, 100.0, 40.0, 20.0, &air);
        GroundReflectionCoefficients coefficients;
        designGroundReflection (basis, in, coefficients);
        for (double hz = 20.0; hz <= 16000.0; hz *= 1.25)
        {
            const double expectedDb = 20.0 * std::log10 (in.spreading)
                                      - airAbsorptionDbPerMetre (hz, air) * (in.path.reflected - in.path.direct);
            EXPECT_NEAR (20.0 * std::log10 (std::abs (groundReflectionTarget (in, hz))), expectedDb, 1e-9) << hz;
            const double gotDb = 20.0 * std::log10 (std::abs (basis.response (coefficients, hz)));
            if (expectedDb > -30.0)
                EXPECT_NEAR (gotDb, expectedDb, 0.5) << rate << " " << hz;
            else
                EXPECT_LT (gotDb, -25.0) << rate << " " << hz;
        }
    }
}

TEST (GroundFilter, RunningFilterHasTheAnalyticResponse)
{
    // The impulse response's spectrum against the response the fit was made with, snow at
    // grazing incidence (the sharpest target of the table) at the lowest and a high rate.
    for (const double rate : { 8000.0, 96000.0 })
    {
        GroundFitBasis basis;
        basis.prepare (rate);
        GroundReflectionCoefficients coefficients;
        designGroundReflection (basis, inputsFor (Ground::snow, 300.0, 0.3, 0.3), coefficients);
        GroundReflectionFilter filter;
        const int length = (int) (rate * 4.0); // the 5 Hz pole decays within a few seconds
        std::vector<double> impulse ((size_t) length);
        for (int n = 0; n < length; ++n)
            impulse[(size_t) n] = filter.process (n == 0 ? 1.0 : 0.0, basis, coefficients);
        for (const double hz : { 31.0, 440.0, 0.3 * rate })
        {
            Complex sum = 0.0;
            for (int n = 0; n < length; ++n)
                sum += impulse[(size_t) n] * std::polar (1.0, -2.0 * pi * hz * n / rate);
            EXPECT_LT (std::abs (sum - basis.response (coefficients, hz)), 1e-6) << rate << " " << hz;
        }
    }
}
