#pragma once

#include "GroundGeometry.h"
#include "GroundSurface.h"

#include <complex>

// The spherical-wave reflection coefficient of a locally reacting ground,
//   Q = Rp + (1 - Rp) F(w),
// with the plane-wave coefficient Rp from Miki's one-parameter impedance model and the
// boundary-loss factor F of the numerical distance w in Attenborough's form. Miki's model
// (Y. Miki, "Acoustical properties of porous materials - Modifications of Delany-Bazley
// models", J. Acoust. Soc. Jpn. (E) 11 (1), 1990, 19-24) is Delany and Bazley's refitted to
// a positive-real impedance: its real part stays positive at every frequency and it stays
// physical for the soft grounds (snow) far above Delany and Bazley's range of f / sigma.
//
// All complex values here follow the acoustics literature's exp(-i omega t) convention, in
// which a path r contributes exp(+i k r): the reflected sound relative to the direct sound is
// Q (r1 / r2) exp(i k (r2 - r1)). A digital filter's response (exp(+j omega t), a delay
// multiplying by exp(-j omega tau)) is the complex conjugate.
// Pure functions: no state, no allocation, safe on any thread.
namespace farsound
{
// Miki's normalised surface impedance of a semi-infinite ground:
//   Z = 1 + (5.50 + 8.43 i) (f / sigma)^-0.632, f in Hz, sigma in kPa s/m^2.
std::complex<double> mikiImpedance (double frequencyHz, double flowResistivityKPasPerM2) noexcept;

// Rp = (Z sin(psi) - 1) / (Z sin(psi) + 1) for the grazing angle psi.
std::complex<double> planeWaveReflection (std::complex<double> impedance, double grazingSine) noexcept;

// w = (1 + i) / 2 sqrt(k r2) (sin(psi) + 1 / Z) (Attenborough, Li & Horoshenkov, "Predicting
// Outdoor Sound", 2007, ch. 2), exact as |1 / Z| tends to 0; where 1 / Z is not small, |w|
// is large and F small, so Q is Rp there either way.
std::complex<double> numericalDistance (double waveNumberTimesPath, double grazingSine, std::complex<double> impedance) noexcept;

// F(w) = 1 + i sqrt(pi) w exp(-w^2) erfc(-i w): 1 at w = 0, tending to 0 as |w| grows.
std::complex<double> boundaryLossFactor (std::complex<double> w) noexcept;

// The frequency-independent terms of Q for one ground and geometry.
struct ReflectionTerms
{
    bool reflects;
    bool rigid;
    double grazingSine;
    double impedanceScale;    // sigma^0.632: (f / sigma)^-0.632 = f^-0.632 * impedanceScale
    double rootPathPerRootHz; // sqrt(k r2 / f) = sqrt(2 pi r2 / c)
};

ReflectionTerms reflectionTerms (const GroundSurface& surface, const GroundPath& path, double speedOfSound) noexcept;

// Q at frequencyHz (exp(-i omega t) convention): 1 for a rigid ground, 0 for none.
std::complex<double> sphericalReflection (const ReflectionTerms& terms, double frequencyHz) noexcept;

// Q at count frequencies from their f^-0.632 and sqrt(f) computed beforehand (the fit's grid),
// count at most maxReflectionBatch; several at once are much faster than one by one.
constexpr int maxReflectionBatch = 64;
void sphericalReflection (const ReflectionTerms& terms, const double* frequencyPowers, const double* rootFrequencies,
                          std::complex<double>* q, int count) noexcept;

constexpr double mikiExponent = 0.632;
} // namespace farsound
