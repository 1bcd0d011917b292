// The window's background, the framed control columns and their captions.

#include "editor/PluginEditor.h"

#include "editor/Fonts.h"
#include "dsp/ParameterTable.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"

using namespace farsound::palette;

namespace
{
// Draws a caption rotated a quarter turn anticlockwise (reading upwards) beside a column's left
// edge, offset px to the right of it and centred a little below the column's middle.
void drawVerticalSectionLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, int offset)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setColour (softInk);
    g.setFont (farsound::editorFont (16.0f, true));

    const auto px = (float) (area.getX() + offset);
    const auto cy = (float) area.getCentreY();
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, px, cy));
    g.drawText (text, juce::Rectangle<float> ((float) area.getX() - 50.0f, cy - 10.0f, 132.0f, 20.0f), juce::Justification::centred, true);
}
} // namespace

void FarsoundAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (paper);

    const auto layout = farsound::EditorLayout::forSize (getWidth(), getHeight());
    const auto& frame = layout.frame;

    for (const auto& column : { frame.distanceColumn(), frame.environmentColumn(), frame.groundColumn(), frame.gainColumn() })
    {
        g.setColour (paperDeep.withAlpha (0.72f));
        g.fillRect (column);
        g.setColour (mutedLine);
        g.drawRect (column.toFloat(), 1.0f);
    }

    drawVerticalSectionLabel (g, "DISTANCE", frame.distanceColumn(), 44);
    drawVerticalSectionLabel (g, "ENVIRONMENT", frame.environmentColumn(), 28);
    drawVerticalSectionLabel (g, "GROUND", frame.groundColumn(), 28);
    drawVerticalSectionLabel (g, "GAIN", frame.gainColumn(), 28);

    // Each knob's caption is its parameter's name.
    g.setColour (softInk);
    g.setFont (farsound::editorFont (12.0f, false));
    auto caption = [&g] (const juce::String& text, juce::Rectangle<int> area) {
        g.drawText (text, area.toFloat(), juce::Justification::left, true);
    };
    caption ("UNITS", layout.unitsCaption);
    caption ("Location", layout.locationCaption);
    caption ("Ground", layout.groundCaption);
    for (auto parameter : knobParameters)
        if (! layout.knob (parameter).caption.isEmpty())
            caption (farsound::parameterRow (parameter).name, layout.knob (parameter).caption);
}
