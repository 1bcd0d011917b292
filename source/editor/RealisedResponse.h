#pragma once

#include "dsp/AnchorTargetCache.h"
#include "dsp/ClassicDesign.h"
#include "dsp/Design.h"
#include "dsp/GroundFitBasis.h"
#include "dsp/GroundSurface.h"
#include "dsp/PreciseDesign.h"
#include "editor/ResponseGraph.h"

#include <array>

namespace farsound
{
// The response of the chosen design for a set of knob values, designed here with the same code
// on the message thread and kept until the values change. Classic's is exactly the cascade the
// processor installs; Precise's is its converged design, which the processor's cascade (one
// step per redesign) reaches once the knobs rest.
// The ground under the source and the listener, as the graph shows it.
struct GroundSetting
{
    Ground ground = Ground::off;
    double sourceHeightMetres = 0.0, listenerHeightMetres = 0.0;
    bool operator== (const GroundSetting& o) const noexcept;
};

class RealisedResponse
{
public:
    static constexpr int points = responseGraphPoints;

    // Level in dB at each point; NaN at points at or above Nyquist. With a ground, the level
    // its reflection adds for the design's distance and air (as the processor realises it).
    const std::array<float, points>& levelsDb (const DesignKey& key, const GroundSetting& ground = {});

private:
    void addGround (const DesignKey& key, const GroundSetting& ground);

    DesignKey designed {};
    GroundSetting designedGround {};
    GroundFitBasis groundBasis;
    bool valid = false;
    ClassicDesign classicDesign;
    AnchorTargetCache classicAir; // kept while only the distance and the mix move
    PreciseDesigner preciseDesigner;
    std::array<float, points> levels {};
};
} // namespace farsound
