#pragma once

#include <array>
#include <complex>

// The fixed part of the ground reflection's filter for one sample rate: its poles, the
// frequencies its response is fitted at and the least-squares solution over them.
//
// The filter is a parallel bank with no bulk delay: a direct gain plus polePairs complex
// one-pole sections with fixed poles, each fed x scaled by 1 - |p| (a peak gain of 1) and read
// out by a real weight on the real and one on the imaginary part of its state:
//   s_k[n] = p_k s_k[n-1] + (1 - |p_k|) x[n],   y[n] = d x[n] + sum_k (re_k Re s_k[n] + im_k Im s_k[n]).
// Per pole pair, Re and Im of s_k are the responses g (1 - Re(p) z^-1) / D(z) and
// g Im(p) z^-1 / D(z) with D(z) = 1 - 2 Re(p) z^-1 + |p|^2 z^-2: an order-28 IIR in all. Only the
// weights change with the ground and geometry, so the states never need adjusting when a
// redesign arrives, and two designs can be crossfaded weight by weight.
// Poles: 13 spread evenly in log frequency from 5 Hz to min(0.45 fs, 24 kHz), each with a
// bandwidth of about twice the spacing, plus one at 0.46 fs with radius 0.85 that lets the fit
// bend the response to the real value every real filter has at Nyquist outside the fitted band.
// Fitted band: gridSize points evenly in log frequency from 5 Hz to min(20 kHz, 0.42 fs).
namespace farsound
{
struct GroundReflectionCoefficients
{
    static constexpr int polePairs = 14;
    double direct = 0.0;
    std::array<double, polePairs> re {}, im {};
};

class GroundFitBasis
{
public:
    static constexpr int polePairs = GroundReflectionCoefficients::polePairs;
    static constexpr int coefficientCount = 1 + 2 * polePairs; // direct, then re and im per pair
    static constexpr int gridSize = 40;
    static constexpr int equationCount = 2 * gridSize; // real parts, then imaginary parts

    // Message thread (prepare), before any design or filter uses it; allocates nothing.
    void prepare (double sampleRate) noexcept;

    // Any thread, once prepared.
    double sampleRate() const noexcept { return rate; }
    const std::array<std::complex<double>, polePairs>& poles() const noexcept { return pole; }
    const std::array<double, polePairs>& inputScales() const noexcept { return inputScale; }
    const std::array<double, gridSize>& frequenciesHz() const noexcept { return frequency; }
    const std::array<double, gridSize>& frequencyPowers() const noexcept { return frequencyPower; } // f^-0.632
    const std::array<double, gridSize>& rootFrequencies() const noexcept { return rootFrequency; }

    // Least-squares weights for target values on the grid: coefficient k is the sum over e of
    // solve(e)[k] times equation e (Re of the target at grid point e, then Im).
    const double* solve (int equation) const noexcept { return solution.data() + equation * coefficientCount; }

    // The filter's response at frequencyHz (exp(+j omega t) convention), evaluated exactly.
    std::complex<double> response (const GroundReflectionCoefficients& c, double frequencyHz) const noexcept;

private:
    double rate = 0.0;
    std::array<std::complex<double>, polePairs> pole {};
    std::array<double, polePairs> inputScale {};
    std::array<double, gridSize> frequency {}, frequencyPower {}, rootFrequency {};
    std::array<double, (size_t) coefficientCount * equationCount> solution {};
};
} // namespace farsound
