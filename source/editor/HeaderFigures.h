#pragma once

#include <juce_core/juce_core.h>

namespace farsound
{
// The header's big figures for the current knob values (each normalised, clamped to 0..1).
struct HeaderFigures
{
    juce::String distanceFigure; // "984", "1.0", "32.2"
    juce::String distanceUnit;   // "feet", "miles", "meters", "km"
    juce::String outputFigure;   // output level in dB without its unit: "-12.3", "0.0", "-inf"
    float distanceDropDb = 0.0f; // level drop of the distance, positive dB
};

HeaderFigures headerFigures (float distance, float distanceAtt, float gain, bool metric);
} // namespace farsound
