#pragma once

#include "Design.h"
#include "ExactlyEqual.h"

#include <array>
#include <cmath>
#include <complex>

// The vocabulary every design shares: a second-order section's coefficients, the list of
// sections a design places, the four inputs it designs from, and the exact response of a
// cascade. Each design (ClassicDesign, PreciseDesign) turns DesignInputs into a SectionList.
namespace farsound
{
constexpr int maxSections = 32;

// The deepest attenuation a design follows; the target curve saturates there.
constexpr double designCapDb = 72.0;

// Coefficients of one second-order section, normalised so that a0 = 1:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

struct SectionList
{
    int count = 0; // sections 0 .. count-1 are placed; the rest are identity
    std::array<BiquadCoefficients, maxSections> sections {};
};

// The normalised inputs of a design (the altitude last: sea level when left out).
struct DesignInputs
{
    float distance, temperature, humidity, dryWet;
    float altitude = 0.0f;

    // The same values to the bit: the same design.
    bool operator== (const DesignInputs& o) const noexcept
    {
        return exactlyEqual (distance, o.distance) && exactlyEqual (temperature, o.temperature) && exactlyEqual (humidity, o.humidity)
               && exactlyEqual (dryWet, o.dryWet) && exactlyEqual (altitude, o.altitude);
    }
    bool operator!= (const DesignInputs& o) const noexcept { return ! (*this == o); }
};

// Everything a realised cascade depends on: its inputs, the rate and the design. Equal keys give
// the same sections, so whoever keeps a design may skip designing it again.
struct DesignKey
{
    DesignInputs inputs {};
    double sampleRate = 0.0;
    Design design = Design::classic;

    bool operator== (const DesignKey& o) const noexcept
    {
        return design == o.design && exactlyEqual (sampleRate, o.sampleRate) && inputs == o.inputs;
    }
    bool operator!= (const DesignKey& o) const noexcept { return ! (*this == o); }
};

// The exact magnitude response in dB at hz of count sections (anything with normalised b0, b1,
// b2, a1, a2: placed coefficients, or the running sections with their states).
template <typename Section>
double cascadeResponseDb (const Section* sections, int count, double hz, double sampleRate) noexcept
{
    const std::complex<double> z1 = std::polar (1.0, -6.283185307179586476925286766559 * hz / sampleRate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < count; ++k)
    {
        const auto& s = sections[k];
        h *= (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
    }
    return 20.0 * std::log10 (std::abs (h) + 1.0e-300);
}

inline double cascadeResponseDb (const SectionList& list, double hz, double sampleRate) noexcept
{
    return cascadeResponseDb (list.sections.data(), list.count, hz, sampleRate);
}
} // namespace farsound
