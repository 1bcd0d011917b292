#include "editor/HeaderPanel.h"

#include "dsp/ParameterTable.h"
#include "editor/Fonts.h"
#include "editor/HeaderFigures.h"
#include "editor/Palette.h"

using namespace farsound::palette;

namespace
{
void drawTextIn (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h, juce::Justification justification)
{
    g.drawText (text, juce::Rectangle<float> (x, y, w, h), justification, true);
}

void drawIconAndTitle (juce::Graphics& g, float fx, float fy)
{
    g.setColour (iconBox);
    g.fillRoundedRectangle (fx + 26.0f, fy + 25.0f, 52.0f, 52.0f, 4.0f);
    g.setColour (paper.withAlpha (0.75f));
    g.drawRoundedRectangle (fx + 27.0f, fy + 26.0f, 50.0f, 50.0f, 4.0f, 1.2f);

    g.setColour (cyan.withAlpha (0.78f));
    for (int k = 0; k < 4; ++k)
        g.drawLine (fx + 34.0f + 5.0f * (float) k, fy + 69.0f, fx + 70.0f, fy + 35.0f + 5.0f * (float) k, 1.2f);

    g.setColour (paper);
    g.setFont (farsound::editorFont (38.0f, true));
    drawTextIn (g, "Mistreach", fx + 92.0f, fy + 26.0f, 292.0f, 44.0f, juce::Justification::left);
    g.setColour (paper.withAlpha (0.58f));
    g.setFont (farsound::editorFont (12.0f, true));
    drawTextIn (g, "mistreach model", fx + 94.0f, fy + 68.0f, 220.0f, 18.0f, juce::Justification::left);
}

// The distance figure with its unit, and the output level (gain less the distance drop).
void drawFigures (juce::Graphics& g, const farsound::HeaderFigures& figures, float fx, float fy)
{
    g.setColour (paper);
    g.setFont (farsound::editorFont (42.0f, false));
    drawTextIn (g, figures.distanceFigure, fx + 408.0f, fy + 28.0f, 130.0f, 48.0f, juce::Justification::right);
    g.setColour (paper.withAlpha (0.58f));
    g.setFont (farsound::editorFont (12.0f, true));
    drawTextIn (g, "Distance", fx + 546.0f, fy + 36.0f, 78.0f, 18.0f, juce::Justification::left);
    drawTextIn (g, figures.distanceUnit, fx + 546.0f, fy + 54.0f, 78.0f, 18.0f, juce::Justification::left);

    g.setColour (paper);
    g.setFont (farsound::editorFont (40.0f, false));
    drawTextIn (g, figures.outputFigure, fx + 650.0f, fy + 30.0f, 92.0f, 42.0f, juce::Justification::right);
    g.setColour (paper.withAlpha (0.58f));
    g.setFont (farsound::editorFont (12.0f, true));
    drawTextIn (g, "Output", fx + 750.0f, fy + 38.0f, 58.0f, 16.0f, juce::Justification::left);
    drawTextIn (g, "dB", fx + 750.0f, fy + 55.0f, 58.0f, 16.0f, juce::Justification::left);
}

// A readout's value: its parameter's text in the chosen units, or "Off" or the travel time.
juce::String readoutText (const farsound::EditorLayout::Readout& readout, const farsound::ParameterValues& values, farsound::Units units)
{
    if (readout.travelTime)
        return farsound::chosenTravel (values) == farsound::Travel::off ? juce::String ("Off")
                                                                        : farsound::travelTimeText (farsound::travelSecondsOf (values));
    return farsound::parameterRow (readout.parameter).displayText (values[(size_t) readout.parameter], units);
}

// Caption and value of each readout, where the layout places them.
void drawReadouts (juce::Graphics& g, const farsound::EditorLayout::Readouts& readouts, const HeaderPanel::Values& v)
{
    for (const auto& readout : readouts)
    {
        g.setColour (paper.withAlpha (0.48f));
        g.setFont (farsound::editorFont (11.0f, true));
        g.drawText (readout.caption, readout.captionArea.toFloat(), juce::Justification::left, true);
        g.setColour (paper.withAlpha (0.92f));
        g.setFont (farsound::editorFont (12.0f, true));
        g.drawText (readoutText (readout, v.parameters, v.units), readout.valueArea.toFloat(), juce::Justification::left, true);
    }
}
} // namespace

void HeaderPanel::show (const Values& v)
{
    if (shown && v == values)
        return;
    values = v;
    shown = true;
    repaint();
}

void HeaderPanel::paint (juce::Graphics& g)
{
    // Everything is drawn in the window's coordinates: JUCE's rasteriser places the edges of
    // curves a little differently when a shape is moved by whole pixels, and the window must look
    // exactly as it did when the editor drew the header itself.
    g.setOrigin (-getPosition());
    const auto area = getBounds();
    const auto panel = area.reduced (2).toFloat();
    const float x = (float) area.getX(), y = (float) area.getY();
    const auto& v = values;

    g.setColour (graphBg);
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (ink);
    g.drawRoundedRectangle (panel, 3.0f, 1.4f);

    drawIconAndTitle (g, x, y);
    drawFigures (g, farsound::headerFigures (v.parameters, v.units), x, y);

    drawReadouts (g, readouts, v);

    g.setColour (paper.withAlpha (0.58f));
    g.setFont (farsound::editorFont (12.0f, true));
    g.drawText ("Travel", travelCaption.toFloat(), juce::Justification::right, true);
}
