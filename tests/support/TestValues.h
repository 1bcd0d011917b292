#pragma once

#include "dsp/ParameterScales.h"
#include "dsp/ParameterTable.h"

// Values the tests write often, in the parameters' normalised form.
namespace testing_support
{
// Normalised distance for a distance in metres.
inline float distanceForMetres (double metres) { return (float) farsound::scales::normalisedDistanceForMetres (metres); }

// Gain factor applied at the default gain value (about -0.0004 dB).
inline double defaultGainFactor() { return farsound::scales::outputGainFactor (farsound::defaultOf (farsound::Parameter::gain)); }
} // namespace testing_support
