// The dark header panel: icon and title, distance and output figures, the two peak meters,
// the readouts, the travel choice's caption and the response graph.

#include "editor/PluginEditor.h"

#include "dsp/SpeedOfSound.h"
#include "editor/EditorLayout.h"
#include "editor/Fonts.h"
#include "editor/HeaderFigures.h"
#include "editor/Palette.h"
#include "editor/ResponseGraph.h"
#include "editor/Units.h"

#include <cmath>

using namespace farsound::palette;

namespace
{
constexpr int meterSegments = 18;

// Meter position 0..1 for a linear peak level: -48 dB .. 0 dB.
float meterNorm (float level)
{
    const float v = level < 0.000001f ? 0.000001f : level;
    float db = 20.0f * std::log10 (v);
    if (! (db >= -72.0f))
        db = -72.0f;
    return juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f);
}

void drawMeter (juce::Graphics& g, float x, int top, float level)
{
    const float norm = meterNorm (level);
    for (int i = 0; i < meterSegments; ++i)
    {
        const bool lit = ((float) i + 0.75f) / (float) meterSegments <= norm;
        g.setColour (lit ? cyan.withAlpha ((float) i * 0.55f / 18.0f + 0.34f) : paper.withAlpha (0.08f));
        g.fillRoundedRectangle (x, (float) (top + 147 - 6 * i), 21.0f, 3.0f, 1.5f);
    }
}

void drawTextIn (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h,
                 juce::Justification justification)
{
    g.drawText (text, juce::Rectangle<float> (x, y, w, h), justification, true);
}


// The meter box and the two peak meters at the panel's right edge R.
void drawMeters (juce::Graphics& g, float R, int y, float peakLeft, float peakRight)
{
    const float fy = (float) y;
    g.setColour (meterBox);
    g.fillRoundedRectangle (R - 104.0f, fy + 26.0f, 70.0f, 138.0f, 2.0f);
    g.setColour (paper.withAlpha (0.18f));
    g.drawRoundedRectangle (R - 103.5f, fy + 26.5f, 69.0f, 137.0f, 2.0f, 1.0f);

    drawMeter (g, R - 94.0f, y, peakLeft);
    drawMeter (g, R - 65.0f, y, peakRight);

    g.setColour (paper.withAlpha (0.45f));
    g.setFont (farsound::editorFont (9.0f, true));
    drawTextIn (g, "L", R - 94.0f, fy + 153.0f, 21.0f, 10.0f, juce::Justification::centred);
    drawTextIn (g, "R", R - 65.0f, fy + 153.0f, 21.0f, 10.0f, juce::Justification::centred);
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

void FarsoundAudioProcessorEditor::drawHeader (juce::Graphics& g, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY();
    const auto panel = juce::Rectangle<int> (x + 2, y + 2, juce::jmax (area.getWidth() - 4, 0), juce::jmax (area.getHeight() - 4, 0)).toFloat();
    const float R = panel.getRight();

    auto value = [] (const juce::Slider& s) { return juce::jlimit (0.0f, 1.0f, (float) s.getValue()); };
    const float vd = value (distanceSlider), vt = value (temperatureSlider), vh = value (humiditySlider);
    const float va = value (distanceAttSlider), vw = value (dryWetSlider), vg = value (gainSlider);

    const auto figures = farsound::headerFigures (vd, va, vg, useMetricUnits);

    g.setColour (graphBg);
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (ink);
    g.drawRoundedRectangle (panel, 3.0f, 1.4f);

    drawMeters (g, R, y, displayPeakLeft, displayPeakRight);
    drawIconAndTitle (g, (float) x, (float) y);
    drawFigures (g, figures, (float) x, (float) y);

    const float vz = value (altitudeSlider);
    const auto travelReadout = processorRef.chosenTravel() == farsound::Travel::off
                                   ? juce::String ("Off")
                                   : farsound::travelTimeText (farsound::travelSeconds (vd, vt, vh, vz));

    using P = FarsoundAudioProcessor;
    const std::pair<const char*, juce::String> readouts[] = {
        { "Temp", formatTemperatureTextForUnits (vt, useMetricUnits) },
        { "Humidity", P::formatHumidityText (vh) },
        { "Dist Att", P::formatDistanceAttText (va) },
        { "Dry/Wet", P::formatDryWetText (vw) },
        { "Gain", P::formatGainText (vg) },
        { "Travel", travelReadout },
    };
    drawReadouts (g, readouts, R, (float) y);

    g.setColour (paper.withAlpha (0.58f));
    g.setFont (farsound::editorFont (12.0f, true));
    g.drawText ("Travel", farsound::EditorLayout::forSize (getWidth(), getHeight()).travelCaption.toFloat(),
                juce::Justification::right, true);

    const auto& realised = realisedResponse.levelsDb ({ vd, vt, vh, vw, vz }, processorRef.getCurrentSampleRate(), processorRef.chosenDesign());
    farsound::drawResponseGraph (g, area, { vd, vt, vh, vw, vz, figures.distanceDropDb, &realised });
}
