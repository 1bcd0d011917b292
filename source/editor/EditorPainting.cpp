// The window's background, the framed control columns and their captions.

#include "editor/PluginEditor.h"

#include "editor/Fonts.h"
#include "editor/LayoutFrame.h"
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
    g.drawText (text, juce::Rectangle<float> ((float) area.getX() - 50.0f, cy - 10.0f, 132.0f, 20.0f),
                juce::Justification::centred, true);
}
} // namespace

void FarsoundAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (paper);

    const auto frame = farsound::LayoutFrame::forSize (getWidth(), getHeight());
    drawHeader (g, frame.header());

    for (const auto& column : { frame.distanceColumn(), frame.environmentColumn(), frame.gainColumn() })
    {
        g.setColour (paperDeep.withAlpha (0.72f));
        g.fillRect (column);
        g.setColour (mutedLine);
        g.drawRect (column.toFloat(), 1.0f);
    }

    drawVerticalSectionLabel (g, "DISTANCE", frame.distanceColumn(), 44);
    drawVerticalSectionLabel (g, "ENVIRONMENT", frame.environmentColumn(), 28);
    drawVerticalSectionLabel (g, "GAIN", frame.gainColumn(), 28);

    const int T = frame.headerHeight, C1 = frame.distanceWidth, X3 = frame.gainColumn().getX();
    const struct { const char* text; int x, y, w; } captions[] = {
        { "UNITS", 284, T + 42, 44 },
        { "Location", C1 + 88, T + 52, 136 },
        { "Temperature", C1 + 182, T + 138, 104 },
        { "Humidity", C1 + 182, T + 232, 104 },
        { "Distance Att", X3 + 132, T + 58, 92 },
        { "Dry/Wet", X3 + 132, T + 158, 92 },
        { "Gain", X3 + 132, T + 248, 92 },
    };
    g.setColour (softInk);
    g.setFont (farsound::editorFont (12.0f, false));
    for (const auto& c : captions)
        g.drawText (c.text, juce::Rectangle<float> ((float) c.x, (float) c.y, (float) c.w, 18.0f), juce::Justification::left, true);
}
