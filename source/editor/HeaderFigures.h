#pragma once

#include "dsp/ParameterTable.h"

#include <juce_core/juce_core.h>

namespace farsound
{
// The header's big figures for the parameters' values (each normalised, clamped to 0..1).
struct HeaderFigures
{
    juce::String distanceFigure; // "984", "1.0", "32.2"
    juce::String distanceUnit;   // "feet", "miles", "meters", "km"
    juce::String outputFigure;   // output level in dB without its unit: "-12.3", "0.0", "-inf"
    float distanceDropDb = 0.0f; // level drop of the distance, positive dB
};

HeaderFigures headerFigures (const ParameterValues& values, Units units);

// A travel time for the readouts: milliseconds below a second ("0.9 ms", "874 ms"), seconds above
// ("2.62 s", "93.8 s").
juce::String travelTimeText (double seconds);
} // namespace farsound
