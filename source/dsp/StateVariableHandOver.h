#pragma once

#include "Cascade.h"
#include "FilterSection.h"

// How a second-order section whose poles lie near DC continues when its coefficients change: as
// a state-variable filter whose corner, Q and gains change does, keeping its two integrator
// states (the band- and low-pass of its input). Simper's trapezoidal state-variable filter
// realises every stable biquad, so the section's transposed direct form II states determine those
// integrator states, and they the new section's states. Continuing instead from the signal's last
// two samples, as the direct form I would, leaves a transient in such slow poles that a sweep of
// a few dB per second builds up into a low-frequency swing well above the signal.
namespace farsound
{
class StateVariableHandOver
{
public:
    enum class Way
    {
        signalHistory, // poles well above DC: continue from the signal's last samples
        integrators,   // keep the integrator states
        empty,         // the section was (nearly) the identity: its integrators start empty
    };

    // How a section with these coefficients continues with the new ones.
    Way prepare (const FilterSection& from, const BiquadCoefficients& to) noexcept;

    // For Way::integrators, the new section's states for the old section's states s1 and s2.
    void continueStates (double& s1, double& s2) const noexcept;

private:
    // The first two outputs without input, as a linear map of the integrator states (rows first).
    struct Outputs
    {
        double m00 = 0.0, m01 = 0.0, m10 = 0.0, m11 = 0.0;
    };
    static bool outputsFromIntegrators (double b0, double b1, double b2, double a1, double a2, Outputs& out) noexcept;

    Outputs before, after;
    double determinant = 0.0, oldA1 = 0.0, newA1 = 0.0;
};
} // namespace farsound
