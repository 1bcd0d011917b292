#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the editor's knobs (and any linear slider) in the plug-in's own style.
class FarsoundLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // A slider's accent (its arc, ring and track), set on each knob from its group in the
    // editor's layout; ink where a slider has none.
    static constexpr int accentColourId = 0x46530001;

    FarsoundLookAndFeel();
    ~FarsoundLookAndFeel() override = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    // As the framework draws it, but in the box's own text colour: the framework takes the
    // look-and-feel's default (light) colour, which vanishes on the chooser's light background.
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
};
