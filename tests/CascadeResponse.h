#pragma once

#include <complex>
#include <cmath>

namespace testing_support
{
// Exact magnitude response in dB at hz of the first count sections of a cascade (anything with
// b0, b1, b2, a1, a2 normalised by a0).
template <typename Section>
double cascadeResponseDb (const Section* sections, int count, double hz, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * 3.14159265358979323846 * hz / rate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < count; ++k)
    {
        const auto& s = sections[k];
        h *= (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
    }
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace testing_support
