#include "ResponseGraph.h"

#include "Fonts.h"
#include "Palette.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/Cascade.h"

#include <cmath>

namespace farsound
{
using namespace palette;

juce::Rectangle<int> responseGraphArea (juce::Rectangle<int> header)
{
    return { header.getX() + 26, header.getY() + 108, juce::jmax (header.getWidth() - 4, 158) - 158,
             juce::jmax (header.getHeight() - 4, 130) - 130 };
}

namespace
{
// Where a frequency and a level fall in the graph area: log frequency over 20 Hz .. 20 kHz
// across, 0 .. -30 dB down.
struct GraphScale
{
    juce::Rectangle<int> area;

    float x (float hz) const { return (float) area.getX() + (float) area.getWidth() * std::log (hz / 20.0f) / 6.9077554f; }
    float y (float level) const { return (float) area.getY() + (float) area.getHeight() * level / -30.0f; }
    // The point at a fraction (0..1) of the way across, at a level.
    juce::Point<float> at (float across, float level) const
    {
        return { (float) area.getX() + (float) area.getWidth() * across, y (level) };
    }
};

// The background, the grid lines of every frequency and level, and their labels.
void drawGrid (juce::Graphics& g, const GraphScale& scale)
{
    const auto& area = scale.area;
    const auto top = (float) area.getY(), bottom = (float) area.getBottom();

    g.setColour (graphBackground);
    g.fillRect (area);

    g.setColour (juce::Colours::white.withAlpha (0.055f));
    for (float decade : { 10.0f, 100.0f, 1000.0f, 10000.0f })
        for (int k = 2; k <= 9; ++k)
        {
            const float f = (float) k * decade;
            if (f >= 20.0f && f <= 20000.0f)
                g.drawVerticalLine (juce::roundToInt (scale.x (f)), top, bottom);
        }

    g.setFont (editorFont (10.0f, false));
    for (float f : { 20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f })
    {
        const int xi = juce::roundToInt (scale.x (f));
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.drawVerticalLine (xi, top, bottom);

        const juce::String label = f < 1000.0f ? juce::String ((int) f) : juce::String ((double) (f / 1000.0f), f < 10000.0f ? 1 : 0) + "K";
        g.setColour (paper.withAlpha (0.62f));
        g.drawText (label, juce::Rectangle<float> ((float) xi - 22.0f, bottom - 16.0f, 44.0f, 14.0f), juce::Justification::centred, true);
    }

    for (int level : { 0, -6, -12, -18, -24, -30 })
    {
        const int yi = juce::roundToInt (scale.y ((float) level));
        g.setColour (juce::Colours::white.withAlpha (level == 0 ? 0.2f : 0.12f));
        g.drawHorizontalLine (yi, (float) area.getX(), (float) area.getRight());
        // Each label on its line, but the floor's under it: the curve runs along the floor where
        // the air takes more than 30 dB, and would be drawn over it.
        const float labelY = level == -30 ? (float) yi + 2.0f : (float) yi - 7.0f;
        g.setColour (paper.withAlpha (0.54f));
        g.drawText (juce::String (level) + " dB", juce::Rectangle<float> ((float) area.getRight() - 44.0f, labelY, 42.0f, 14.0f),
                    juce::Justification::right, true);
    }
}

// What is heard: the installed cascade's levels, as a thin line up to the first missing point.
void drawRealised (juce::Graphics& g, const GraphScale& scale, const ResponseGraphInputs& in)
{
    juce::Path realised;
    for (int i = 0; i < responseGraphPoints; ++i)
    {
        const float level = (*in.realisedDb)[(size_t) i];
        if (std::isnan (level))
            break;
        const juce::Point<float> point ((float) scale.area.getX()
                                            + (float) scale.area.getWidth() * (float) i / (float) (responseGraphPoints - 1),
                                        scale.y (juce::jlimit (-30.0f, 0.0f, level - in.distanceDropDb)));
        if (i == 0)
            realised.startNewSubPath (point);
        else
            realised.lineTo (point);
    }
    g.setColour (realisedLine.withAlpha (0.9f));
    g.strokePath (realised, juce::PathStrokeType (1.2f));
}

// The target: the air path's level, with one set of air terms.
void drawTarget (juce::Graphics& g, const GraphScale& scale, const ResponseGraphInputs& in)
{
    const auto& values = in.inputs;
    const auto terms = airTermsFromNormalised (values.temperature, values.humidity, values.altitude);
    juce::Path curve;
    for (int i = 0; i < responseGraphPoints; ++i)
    {
        const float t = (float) i / (float) (responseGraphPoints - 1);
        const float f = 20.0f * std::pow (1000.0f, t);
        bool saturated = false;
        const double attenuation = targetAttenuationDb ((double) f, values.distance, terms, values.dryWet, farsound::designCapDb,
                                                        saturated);
        const auto point = scale.at (t, juce::jlimit (-30.0f, 0.0f, (float) (-attenuation - (double) in.distanceDropDb)));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (cyan.withAlpha (0.95f));
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

void drawResponseGraph (juce::Graphics& g, juce::Rectangle<int> area, const ResponseGraphInputs& in)
{
    const GraphScale scale { area };
    drawGrid (g, scale);
    // The realised line first, so the target lies over it where they agree.
    if (in.realisedDb != nullptr)
        drawRealised (g, scale, in);
    drawTarget (g, scale, in);
}
} // namespace farsound
