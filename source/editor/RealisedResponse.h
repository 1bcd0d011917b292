#pragma once

#include "dsp/AnchorTargetCache.h"
#include "dsp/ClassicDesign.h"
#include "dsp/Design.h"
#include "dsp/PreciseDesign.h"
#include "editor/ResponseGraph.h"

#include <array>

namespace farsound
{
// The response of the chosen design for a set of knob values, designed here with the same code
// on the message thread and kept until the values change. Classic's is exactly the cascade the
// processor installs; Precise's is its converged design, which the processor's cascade (one
// step per redesign) reaches once the knobs rest.
class RealisedResponse
{
public:
    static constexpr int points = responseGraphPoints;

    // Level in dB at each point; NaN at points at or above Nyquist.
    const std::array<float, points>& levelsDb (const DesignKey& key);

private:
    DesignKey designed {};
    bool valid = false;
    ClassicDesign classicDesign;
    AnchorTargetCache classicAir; // kept while only the distance and the mix move
    PreciseDesigner preciseDesigner;
    std::array<float, points> levels {};
};
} // namespace farsound
