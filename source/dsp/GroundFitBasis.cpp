#include "GroundFitBasis.h"

#include "GroundReflection.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
using Complex = std::complex<double>;
constexpr double twoPi = 6.28318530717958647692;
constexpr int spreadPoles = GroundFitBasis::polePairs - 1;
constexpr double lowestHz = 5.0;
constexpr double nyquistPoleFraction = 0.46, nyquistPoleRadius = 0.85;

// The responses of Re s and Im s of one section at the delay factor zInverse = exp(-j omega).
struct SectionResponse
{
    Complex re, im;
};

SectionResponse sectionResponse (Complex pole, double scale, Complex zInverse) noexcept
{
    const Complex a = 1.0 / (1.0 - pole * zInverse), b = 1.0 / (1.0 - std::conj (pole) * zInverse);
    return { 0.5 * scale * (a + b), Complex (0.0, -0.5) * scale * (a - b) };
}
} // namespace

void GroundFitBasis::prepare (double sampleRate) noexcept
{
    rate = sampleRate;

    // Poles spread in log frequency; each one's radius exp(-spacing) gives a bandwidth of about
    // twice the spacing, so neighbours overlap and the sum stays smooth.
    const double topHz = std::min (0.45 * rate, 24000.0);
    const double step = std::log (topHz / lowestHz) / (spreadPoles - 1);
    std::array<double, spreadPoles> angle {};
    for (int k = 0; k < spreadPoles; ++k)
        angle[(size_t) k] = twoPi * lowestHz * std::exp (step * k) / rate;
    for (int k = 0; k < spreadPoles; ++k)
    {
        const double spacing = k == 0                 ? angle[1] - angle[0]
                               : k == spreadPoles - 1 ? angle[(size_t) k] - angle[(size_t) k - 1]
                                                      : 0.5 * (angle[(size_t) k + 1] - angle[(size_t) k - 1]);
        pole[(size_t) k] = std::polar (std::exp (-spacing), angle[(size_t) k]);
    }
    pole[spreadPoles] = std::polar (nyquistPoleRadius, twoPi * nyquistPoleFraction);
    for (int k = 0; k < polePairs; ++k)
        inputScale[(size_t) k] = 1.0 - std::abs (pole[(size_t) k]);

    const double highestHz = std::min (20000.0, 0.42 * rate);
    for (int i = 0; i < gridSize; ++i)
    {
        const double f = lowestHz * std::pow (highestHz / lowestHz, (double) i / (gridSize - 1));
        frequency[(size_t) i] = f;
        frequencyPower[(size_t) i] = std::pow (f, -mikiExponent);
        rootFrequency[(size_t) i] = std::sqrt (f);
    }

    // The basis: one column per coefficient, real parts of the responses on the grid over
    // imaginary parts. Its QR factorisation (Gram-Schmidt, each column orthogonalised twice)
    // gives the least-squares solution R^-1 Q^T.
    std::array<std::array<double, equationCount>, coefficientCount> q {};
    for (int i = 0; i < gridSize; ++i)
    {
        const Complex zInverse = std::polar (1.0, -twoPi * frequency[(size_t) i] / rate);
        q[0][(size_t) i] = 1.0;
        for (int k = 0; k < polePairs; ++k)
        {
            const auto s = sectionResponse (pole[(size_t) k], inputScale[(size_t) k], zInverse);
            q[(size_t) (1 + 2 * k)][(size_t) i] = s.re.real();
            q[(size_t) (1 + 2 * k)][(size_t) (gridSize + i)] = s.re.imag();
            q[(size_t) (2 + 2 * k)][(size_t) i] = s.im.real();
            q[(size_t) (2 + 2 * k)][(size_t) (gridSize + i)] = s.im.imag();
        }
    }
    std::array<std::array<double, coefficientCount>, coefficientCount> r {};
    for (size_t j = 0; j < (size_t) coefficientCount; ++j)
    {
        auto& v = q[j];
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < j; ++i)
            {
                double dot = 0.0;
                for (size_t e = 0; e < (size_t) equationCount; ++e)
                    dot += q[i][e] * v[e];
                r[i][j] += dot;
                for (size_t e = 0; e < (size_t) equationCount; ++e)
                    v[e] -= dot * q[i][e];
            }
        double norm = 0.0;
        for (double x : v)
            norm += x * x;
        r[j][j] = std::sqrt (norm);
        for (double& x : v)
            x /= r[j][j];
    }
    for (int e = 0; e < equationCount; ++e)
        for (int i = coefficientCount - 1; i >= 0; --i)
        {
            double x = q[(size_t) i][(size_t) e];
            for (int k = i + 1; k < coefficientCount; ++k)
                x -= r[(size_t) i][(size_t) k] * solution[(size_t) (e * coefficientCount + k)];
            solution[(size_t) (e * coefficientCount + i)] = x / r[(size_t) i][(size_t) i];
        }
}

Complex GroundFitBasis::response (const GroundReflectionCoefficients& c, double frequencyHz) const noexcept
{
    const Complex zInverse = std::polar (1.0, -twoPi * frequencyHz / rate);
    Complex sum = c.direct;
    for (int k = 0; k < polePairs; ++k)
    {
        const auto s = sectionResponse (pole[(size_t) k], inputScale[(size_t) k], zInverse);
        sum += c.re[(size_t) k] * s.re + c.im[(size_t) k] * s.im;
    }
    return sum;
}
} // namespace farsound
