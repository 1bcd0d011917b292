#pragma once

#include "editor/LayoutFrame.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything in the window sits, named: read by resized(), the painted captions and the
// tests that find a control. Derived from the frame, so a control's place is written once.
namespace farsound
{
struct EditorLayout
{
    // A knob, its value label and its caption (empty where the column's own caption names it).
    struct KnobPlace
    {
        juce::Rectangle<int> knob, label, caption;
    };

    LayoutFrame frame;
    // In the order of the editor's knobs: distance, temperature, humidity, distanceAtt, dryWet,
    // gain, altitude.
    std::array<KnobPlace, 7> knobs;
    juce::Rectangle<int> unitsCaption, unitToggle;
    juce::Rectangle<int> locationCaption, locationChooser;
    juce::Rectangle<int> graph, classicButton, preciseButton;
    juce::Rectangle<int> meters; // the meter box, at the header's right
    // Off, Doppler, Delay; and their caption, left of them.
    std::array<juce::Rectangle<int>, 3> travelButtons;
    juce::Rectangle<int> travelCaption;

    static EditorLayout forSize (int width, int height);
};
} // namespace farsound
