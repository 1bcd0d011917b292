#pragma once

#include <juce_graphics/juce_graphics.h>

namespace farsound
{
// What the response graph shows: the four normalised absorption inputs and the distance level
// drop in dB (positive).
struct ResponseGraphInputs
{
    float distance, temperature, humidity, dryWet;
    float distanceDropDb;
};

// The graph area inside a header rectangle: left 26 px in, 108 px down, ending 136 px left of
// the header's right edge and 26 px above its bottom.
juce::Rectangle<int> responseGraphArea (juce::Rectangle<int> header);

// Grid, labels and the level of the air path over 20 Hz .. 20 kHz, clamped to 0 .. -30 dB.
void drawResponseGraph (juce::Graphics&, juce::Rectangle<int> header, const ResponseGraphInputs&);
} // namespace farsound
