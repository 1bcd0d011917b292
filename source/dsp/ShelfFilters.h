#pragma once

#include "Cascade.h"

// The high shelf of the Audio EQ Cookbook, in the two forms the designs compute it in. Both
// are the bilinear transform of the same analogue shelf; each keeps the arithmetic its design's
// coefficients were made with.
namespace farsound
{
// cos and sin of a shelf's corner frequency (the Classic form's inputs).
struct ShelfCorner
{
    double cw = 1.0, sw = 0.0;
};

// The corner limited to 20 Hz .. 0.45 * sampleRate.
ShelfCorner shelfCorner (double cornerHz, double sampleRate) noexcept;

// gainDb above the corner, Q 0.72 (the Classic design's shelves).
BiquadCoefficients shelfWithCorner (double gainDb, const ShelfCorner& corner) noexcept;
BiquadCoefficients highShelfCoefficients (double gainDb, double cornerHz, double sampleRate) noexcept;

// A cut of cutDb (> 0) above the corner prewarped to k = tan(pi fc / fs), with 1/Q^2 given (the
// Precise design's shelves); no cut is the identity.
BiquadCoefficients prewarpedShelfCut (double cutDb, double k, double inverseQSquared) noexcept;
} // namespace farsound
