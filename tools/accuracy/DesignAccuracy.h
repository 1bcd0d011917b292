#pragma once

#include "dsp/Cascade.h"
#include "dsp/Design.h"

#include <vector>

// How closely a designed cascade follows the target curve: its exact response against the
// absorption model's target at 200 frequencies from 20 Hz to min(20 kHz, 0.45 fs), errors
// grouped by the depth of the target's cut, and the largest boost anywhere up to Nyquist.
namespace farsound::accuracy
{
struct Setting
{
    double metres, celsius, humidityPercent, dryWet, sampleRate;
    double altitudeMetres = 0.0;
    DesignInputs inputs() const noexcept;
};

struct Report
{
    double worstDb[3] {}; // target cut < 20 dB, 20..40 dB, 40..60 dB
    double worstHz[3] {};
    double rmsDb = 0.0;            // over the points whose target is below 60 dB
    double leastDeepCutDb = 1.0e9; // realised where the target is 60 dB or more
    double largestBoostDb = -1.0e9;

    // The limits: 0.5 / 1 / 3 dB up to 3 km, twice that beyond; 54 dB where the target is
    // 60 dB or more; never above +0.1 dB.
    bool withinLimits (double metres) const noexcept;
};

SectionList designSections (Design design, const DesignInputs& inputs, double sampleRate);
Report measure (const SectionList& sections, const Setting& setting);

// count settings spread over distance 5 m .. 32 km, -30 .. 50 C, 0 .. 100 %, dry/wet 0.4 .. 1
// and rates 8 .. 192 kHz: the hard corners of that range first, then a fixed pseudo-random
// spread (the first settings are the same for every count).
std::vector<Setting> spreadSettings (int count = 34);
} // namespace farsound::accuracy
