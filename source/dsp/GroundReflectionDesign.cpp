#include "GroundReflectionDesign.h"

#include "GroundReflection.h"
#include "PlainComplex.h"

#include <cmath>

namespace farsound
{
namespace
{
using Complex = std::complex<double>;
constexpr double nepersPerDecibel = 0.11512925464970229; // ln(10) / 20

// Finite, non-negative values only: anything else gives no reflection rather than a NaN.
double sanitisedSpreading (double s) noexcept { return s > 0.0 && std::isfinite (s) ? s : 0.0; }
double sanitisedSpeed (double c) noexcept { return c > 1.0 && std::isfinite (c) ? c : 343.0; }

// The air's absorption over the extra path as a causal response: each relaxation term
// c fr f^2 / (fr^2 + f^2) of the pure-tone coefficient (in nepers) is the real part of
// c fr jf / (fr + jf), whose imaginary part is the dispersion that comes with it, so the
// magnitude is exactly 10^(-alpha (r2 - r1) / 20) and the phase the minimum phase of the
// relaxations; the classical f^2 term keeps zero phase. A zero-phase roll-off would leave the
// fit a response no causal filter has.
Complex airFactor (const GroundReflectionInputs& in, double f) noexcept
{
    const double extra = in.path.reflected - in.path.direct;
    if (in.air == nullptr || ! (extra > 0.0))
        return 1.0;
    const AirTerms& a = *in.air;
    const Complex jf (0.0, f);
    const Complex relaxation = a.cO * a.frO * plainDivide (jf, a.frO + jf) + a.cN * a.frN * plainDivide (jf, a.frN + jf);
    // airAbsorptionDbPerMetre's scale: 8.686 dB per neper as it is written there.
    const Complex nepers = (8.686 * nepersPerDecibel) * extra * (a.cCl * f * f + a.cT * relaxation);
    return std::exp (-nepers);
}
} // namespace

double airDelaySeconds (const GroundReflectionInputs& in) noexcept
{
    // At 10 Hz the relaxations' phase is still linear in the frequency.
    constexpr double f = 10.0;
    return -std::arg (airFactor (in, f)) / (2.0 * 3.14159265358979323846 * f);
}

GroundReflectionInputs groundReflectionInputs (Ground ground, double directMetres, double sourceHeightMetres, double listenerHeightMetres,
                                               double speedOfSound, const AirTerms* air) noexcept
{
    const auto path = groundPath (directMetres, sourceHeightMetres, listenerHeightMetres);
    return { path, ground, sphericalSpreadingRatio (path), speedOfSound, air };
}

double reflectionDelaySeconds (const GroundReflectionInputs& in) noexcept
{
    return (in.path.reflected - in.path.direct) / sanitisedSpeed (in.speedOfSound) - airDelaySeconds (in);
}

double groundExcessDb (const GroundFitBasis& basis, const GroundReflectionCoefficients& c, double delaySamples, double f) noexcept
{
    const double w = 2.0 * 3.14159265358979323846 * f / basis.sampleRate();
    const Complex total = 1.0 + basis.response (c, f) * std::polar (1.0, -w * delaySamples);
    return 20.0 * std::log10 (std::abs (total) + 1.0e-30);
}

Complex groundReflectionTarget (const GroundReflectionInputs& in, double f) noexcept
{
    const auto terms = reflectionTerms (groundSurface (in.ground), in.path, sanitisedSpeed (in.speedOfSound));
    return std::conj (sphericalReflection (terms, f)) * sanitisedSpreading (in.spreading) * airFactor (in, f);
}

void designGroundReflection (const GroundFitBasis& basis, const GroundReflectionInputs& in, GroundReflectionCoefficients& out) noexcept
{
    const auto& surface = groundSurface (in.ground);
    const double gain = surface.reflects ? sanitisedSpreading (in.spreading) : 0.0;
    out = {};
    out.direct = gain;
    if (gain == 0.0 || (surface.rigid && (in.air == nullptr || in.path.reflected <= in.path.direct)))
        return; // nothing to fit: no reflection, or one that is the same at every frequency

    // The fit is of the target's departure from the constant gain, which the direct term
    // carries exactly; a target that equals it fits to exactly that.
    const auto terms = reflectionTerms (surface, in.path, sanitisedSpeed (in.speedOfSound));
    constexpr int n = GroundFitBasis::gridSize;
    static_assert (n <= maxReflectionBatch);
    std::array<Complex, n> q;
    sphericalReflection (terms, basis.frequencyPowers().data(), basis.rootFrequencies().data(), q.data(), n);
    std::array<double, GroundFitBasis::equationCount> residual {};
    for (int i = 0; i < n; ++i)
    {
        const Complex h = std::conj (q[(size_t) i]) * gain * airFactor (in, basis.frequenciesHz()[(size_t) i]);
        residual[(size_t) i] = h.real() - gain;
        residual[(size_t) (n + i)] = h.imag();
    }
    // Equation by equation, so the inner loop runs over independent coefficients.
    std::array<double, GroundFitBasis::coefficientCount> c {};
    for (int e = 0; e < GroundFitBasis::equationCount; ++e)
    {
        const double* row = basis.solve (e);
        const double r = residual[(size_t) e];
        for (int k = 0; k < GroundFitBasis::coefficientCount; ++k)
            c[(size_t) k] += row[k] * r;
    }
    out.direct += c[0];
    for (int k = 0; k < GroundFitBasis::polePairs; ++k)
    {
        out.re[(size_t) k] = c[(size_t) (1 + 2 * k)];
        out.im[(size_t) k] = c[(size_t) (2 + 2 * k)];
    }
}
} // namespace farsound
