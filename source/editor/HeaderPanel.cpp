#include "editor/HeaderPanel.h"

#include "dsp/ParameterTable.h"
#include "dsp/SpeedOfSound.h"
#include "editor/Fonts.h"
#include "editor/HeaderFigures.h"
#include "editor/Palette.h"
#include "editor/ResponseGraph.h"
#include "editor/Units.h"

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

// Caption and value of each readout, stacked under the meters, 21 px apart (six fit above the
// panel's edge).
template <size_t numReadouts>
void drawReadouts (juce::Graphics& g, const std::pair<const char*, juce::String> (&readouts)[numReadouts], float R, float fy)
{
    for (int k = 0; k < (int) numReadouts; ++k)
    {
        g.setColour (paper.withAlpha (0.48f));
        g.setFont (farsound::editorFont (11.0f, true));
        drawTextIn (g, readouts[k].first, R - 112.0f, fy + 169.0f + 21.0f * (float) k, 96.0f, 12.0f, juce::Justification::left);
        g.setColour (paper.withAlpha (0.92f));
        g.setFont (farsound::editorFont (12.0f, true));
        drawTextIn (g, readouts[k].second, R - 112.0f, fy + 179.0f + 21.0f * (float) k, 96.0f, 14.0f, juce::Justification::left);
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
    const float R = panel.getRight(), x = (float) area.getX(), y = (float) area.getY();
    const auto& v = values;

    g.setColour (graphBg);
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (ink);
    g.drawRoundedRectangle (panel, 3.0f, 1.4f);

    drawIconAndTitle (g, x, y);
    drawFigures (g, farsound::headerFigures (v.distance, v.distanceAtt, v.gain, v.metric), x, y);

    auto text = [] (farsound::Parameter p, float value) { return juce::String (farsound::parameterRow (p).hostText (value)); };
    using farsound::Parameter;
    const std::pair<const char*, juce::String> readouts[] = {
        { "Temp", formatTemperatureTextForUnits (v.temperature, v.metric) },
        { "Humidity", text (Parameter::humidity, v.humidity) },
        { "Dist Att", text (Parameter::distanceAtt, v.distanceAtt) },
        { "Dry/Wet", text (Parameter::dryWet, v.dryWet) },
        { "Gain", text (Parameter::gain, v.gain) },
        { "Travel", v.travel == farsound::Travel::off
                        ? juce::String ("Off")
                        : farsound::travelTimeText (farsound::travelSeconds (v.distance, v.temperature, v.humidity, v.altitude)) },
    };
    drawReadouts (g, readouts, R, y);

    g.setColour (paper.withAlpha (0.58f));
    g.setFont (farsound::editorFont (12.0f, true));
    g.drawText ("Travel", travelCaption.toFloat(), juce::Justification::right, true);
}
