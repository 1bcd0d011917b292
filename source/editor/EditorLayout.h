#pragma once

#include "dsp/ParameterTable.h"
#include "editor/LayoutFrame.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything in the window sits, named: read by resized(), the painted captions, the
// header and the tests that find a control. Derived from the frame, so a control's place is
// written once. EditorLayout.cpp is the one file of the editor that names a parameter: each
// continuous parameter's knob and accent, and the header's readouts, are placed there.
namespace farsound
{
struct EditorLayout
{
    // A knob, its value label, its caption (empty where the column's own caption names it) and
    // its accent: its group's colour (the distance's, the environment's or the level's).
    struct KnobPlace
    {
        juce::Rectangle<int> knob, label, caption;
        juce::Colour accent;
    };

    // A readout under the header's meters: its caption and its parameter's value in the chosen
    // units, or for the travel choice "Off" or the travel time; and where each is drawn.
    struct Readout
    {
        Parameter parameter;
        const char* caption;
        bool travelTime = false;
        juce::Rectangle<int> captionArea {}, valueArea {};
    };
    using Readouts = std::array<Readout, 6>; // as many as fit above the panel's edge

    LayoutFrame frame;
    // Every continuous parameter's knob, by parameter (a choice parameter's place is empty).
    std::array<KnobPlace, numParameters> knobs;
    const KnobPlace& knob (Parameter p) const noexcept { return knobs[(size_t) p]; }
    // Top to bottom.
    Readouts readouts;

    juce::Rectangle<int> unitsCaption, unitToggle;
    juce::Rectangle<int> locationCaption, locationChooser;
    juce::Rectangle<int> groundCaption, groundChooser;
    juce::Rectangle<int> graph, classicButton, preciseButton;
    juce::Rectangle<int> meters; // the meter box, at the header's right
    // Off, Doppler, Delay; and their caption, left of them.
    std::array<juce::Rectangle<int>, 3> travelButtons;
    juce::Rectangle<int> travelCaption;

    static EditorLayout forSize (int width, int height);
};
} // namespace farsound
