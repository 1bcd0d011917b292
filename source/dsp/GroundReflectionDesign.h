#pragma once

#include "AbsorptionModel.h"
#include "GroundFitBasis.h"
#include "GroundGeometry.h"
#include "GroundSurface.h"

#include <complex>

// The filter for the ground-reflected sound, relative to the direct sound once both are read
// from the delay line (the reflection at the path difference's delay, which this filter does
// not contain):
//   H(f) = conj(Q(f)) * spreading * 10^(-alpha(f) (r2 - r1) / 20),
// Q the spherical-wave reflection coefficient (conjugated into a digital filter's convention),
// alpha the air's pure-tone absorption in dB/m over the extra path (given the minimum phase of
// its relaxations, see airFactor). No bulk delay: the reflection is read at exactly the path
// difference's delay.
namespace farsound
{
struct GroundReflectionInputs
{
    GroundPath path;
    Ground ground = Ground::off;
    double spreading = 1.0;        // amplitude of the reflected path over the direct, e.g. sphericalSpreadingRatio
    double speedOfSound = 343.0;   // m/s
    const AirTerms* air = nullptr; // absorption over the path difference; nullptr leaves it out
};

// The inputs for a source and a listener at these heights above a ground, directMetres apart,
// with spherical spreading. Any thread.
GroundReflectionInputs groundReflectionInputs (Ground ground, double directMetres, double sourceHeightMetres, double listenerHeightMetres,
                                               double speedOfSound, const AirTerms* air) noexcept;

// The target at one frequency (exp(+j omega t) convention). Any thread.
std::complex<double> groundReflectionTarget (const GroundReflectionInputs& inputs, double frequencyHz) noexcept;

// The delay the air's phase gives the reflection at low frequencies, in seconds: the speed of
// sound the paths are timed by is the low-frequency one, which the relaxations' minimum phase
// slows again, so the reflection is read this much earlier. Any thread.
double airDelaySeconds (const GroundReflectionInputs& inputs) noexcept;

// The reflection's travel time beyond the direct sound's, in seconds: the extra path over c, less
// the air's delay (above). Any thread.
double reflectionDelaySeconds (const GroundReflectionInputs& inputs) noexcept;

// The level in dB that the ground adds at frequencyHz to a steady sound: the direct sound plus
// the realised reflection (the fitted filter after its extra travel time in samples). Any thread.
double groundExcessDb (const GroundFitBasis& basis, const GroundReflectionCoefficients& coefficients, double delaySamples,
                       double frequencyHz) noexcept;

// One redesign: the target on the basis's grid, fitted by least squares. Off gives all zeros;
// a rigid ground without air absorption exactly the spreading as the direct gain. Audio thread
// (or any thread); no allocation, no lock.
void designGroundReflection (const GroundFitBasis& basis, const GroundReflectionInputs& inputs,
                             GroundReflectionCoefficients& coefficients) noexcept;
} // namespace farsound
