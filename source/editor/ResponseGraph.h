#pragma once

#include "dsp/Cascade.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace farsound
{
// Both curves are drawn through this many points, evenly spaced in log frequency over
// 20 Hz .. 20 kHz.
constexpr int responseGraphPoints = 160;

// What the response graph shows: the design's (normalised) inputs, the distance level drop in
// dB (positive) and, when given, the installed cascade's levels in dB at those points (NaN where
// there is nothing to draw).
struct ResponseGraphInputs
{
    DesignInputs inputs;
    float distanceDropDb;
    const std::array<float, responseGraphPoints>* realisedDb = nullptr;
};

// The graph area inside a header rectangle: left 26 px in, 108 px down, ending 136 px left of
// the header's right edge and 26 px above its bottom.
juce::Rectangle<int> responseGraphArea (juce::Rectangle<int> header);

// Grid, labels and the level of the air path over 20 Hz .. 20 kHz, clamped to 0 .. -30 dB, in
// the graph area: the target curve, and beneath it the installed cascade's response as a thin
// line. The curves' strokes reach a pixel beyond the area at 0 and -30 dB; the -30 dB label lies
// under the area, from 2 to 16 px below it.
void drawResponseGraph (juce::Graphics&, juce::Rectangle<int> area, const ResponseGraphInputs&);
} // namespace farsound
