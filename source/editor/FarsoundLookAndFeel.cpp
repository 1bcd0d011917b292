#include "FarsoundLookAndFeel.h"

#include "Palette.h"

using namespace farsound::palette;

FarsoundLookAndFeel::FarsoundLookAndFeel() { setColour (accentColourId, ink); }

void FarsoundLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                                            float endAngle, juce::Slider& slider)
{
    const auto accent = slider.findColour (accentColourId);
    const bool large = width > 100;

    const float w = juce::jmax ((float) width - 12.0f, 0.0f);
    const float h = juce::jmax ((float) height - 12.0f, 0.0f);
    const float r = juce::jmin (w, h) / 2.0f;
    const float cx = (float) x + 6.0f + w / 2.0f;
    const float cy = (float) y + 6.0f + h / 2.0f;
    const float left = cx - r, top = cy - r, diameter = 2.0f * r;

    g.setColour (juce::Colours::black.withAlpha (0.16f));
    g.fillEllipse (left, top + 3.0f, diameter, diameter);

    juce::ColourGradient face (knobFaceLight, left, top, knobFaceDark, left + diameter, top + diameter, false);
    face.addColour (0.55, knobFaceMid);
    g.setGradientFill (face);
    g.fillEllipse (left, top, diameter, diameter);

    g.setColour (knobRim);
    g.drawEllipse (left, top, diameter, diameter, 1.4f);

    const float angle = startAngle + position * (endAngle - startAngle);
    juce::Path arc;
    arc.addCentredArc (cx, cy, r + 3.5f, r + 3.5f, 0.0f, startAngle, angle, true);
    g.setColour (accent.withAlpha (0.92f));
    g.strokePath (arc, juce::PathStrokeType (large ? 5.0f : 4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (accent.withAlpha (0.22f));
    g.drawEllipse (left - 4.0f, top - 4.0f, juce::jmax (diameter + 8.0f, 0.0f), juce::jmax (diameter + 8.0f, 0.0f), large ? 2.0f : 1.4f);

    juce::Path pointer;
    pointer.addRoundedRectangle (-2.0f, -0.62f * r, 4.0f, 0.62f * r * 0.72f, 2.0f, 2.0f, true, true, true, true);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (ink.withAlpha (0.58f));
    g.fillPath (pointer);

    const float d = 0.62f * r;
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillEllipse (left + (diameter - d) / 2.0f - 0.22f * r, top + (diameter - d) / 2.0f - 0.2f * r, d, d);
}

void FarsoundLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                            juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float trackX = (float) x + 2.0f;
    const float trackY = (float) y + 0.35f * (float) height;
    const float trackHeight = juce::jmax (0.3f * (float) height, 0.0f);
    const float corner = trackHeight / 2.0f;

    g.setColour (sliderTrack);
    g.fillRoundedRectangle (trackX, trackY, juce::jmax ((float) width - 4.0f, 0.0f), trackHeight, corner);

    g.setColour (slider.findColour (accentColourId).withAlpha (0.65f));
    g.fillRoundedRectangle (juce::jmin (sliderPos, trackX), trackY, juce::jmax (sliderPos - trackX, 0.0f), trackHeight, corner);

    const juce::Rectangle<float> thumb (sliderPos - 8.0f, (float) y + 2.0f, 16.0f, (float) height - 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.88f));
    g.fillEllipse (thumb);
    g.setColour (ink.withAlpha (0.25f));
    g.drawEllipse (thumb, 1.0f);
}

void FarsoundLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    g.setFont (label.getLookAndFeel().getLabelFont (label));
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / label.getFont().getHeight())), label.getMinimumHorizontalScale());
}
