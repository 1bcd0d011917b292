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

void drawResponseGraph (juce::Graphics& g, juce::Rectangle<int> header, const ResponseGraphInputs& in)
{
    const auto area = responseGraphArea (header);
    const int gx = area.getX(), gy = area.getY(), gw = area.getWidth(), gh = area.getHeight();
    const int gRight = gx + gw, gBottom = gy + gh;

    auto xOf = [&] (float f) { return (float) gx + (float) gw * std::log (f / 20.0f) / 6.9077554f; };
    auto yOf = [&] (float level) { return (float) gy + (float) gh * level / -30.0f; };

    g.setColour (graphBackground);
    g.fillRect (area);

    g.setColour (juce::Colours::white.withAlpha (0.055f));
    for (float decade : { 10.0f, 100.0f, 1000.0f, 10000.0f })
        for (int k = 2; k <= 9; ++k)
        {
            const float f = (float) k * decade;
            if (f >= 20.0f && f <= 20000.0f)
                g.drawVerticalLine (juce::roundToInt (xOf (f)), (float) gy, (float) gBottom);
        }

    g.setFont (editorFont (10.0f, false));
    for (float f : { 20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f })
    {
        const int xi = juce::roundToInt (xOf (f));
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.drawVerticalLine (xi, (float) gy, (float) gBottom);

        const juce::String label = f < 1000.0f ? juce::String ((int) f)
                                 : juce::String ((double) (f / 1000.0f), f < 10000.0f ? 1 : 0) + "K";
        g.setColour (paper.withAlpha (0.62f));
        g.drawText (label, juce::Rectangle<float> ((float) xi - 22.0f, (float) gBottom - 16.0f, 44.0f, 14.0f),
                    juce::Justification::centred, true);
    }

    for (int level : { 0, -6, -12, -18, -24, -30 })
    {
        const int yi = juce::roundToInt (yOf ((float) level));
        g.setColour (juce::Colours::white.withAlpha (level == 0 ? 0.2f : 0.12f));
        g.drawHorizontalLine (yi, (float) gx, (float) gRight);
        g.setColour (paper.withAlpha (0.54f));
        g.drawText (juce::String (level) + " dB", juce::Rectangle<float> ((float) gRight - 44.0f, (float) yi - 7.0f, 42.0f, 14.0f),
                    juce::Justification::right, true);
    }

    // What is heard: the installed cascade, drawn first so the target lies over it where they agree.
    if (in.realisedDb != nullptr)
    {
        juce::Path realised;
        for (int i = 0; i < responseGraphPoints; ++i)
        {
            const float level = (*in.realisedDb)[(size_t) i];
            if (std::isnan (level))
                break;
            const juce::Point<float> point ((float) gx + (float) gw * (float) i / (float) (responseGraphPoints - 1),
                                            yOf (juce::jlimit (-30.0f, 0.0f, level - in.distanceDropDb)));
            if (i == 0)
                realised.startNewSubPath (point);
            else
                realised.lineTo (point);
        }
        g.setColour (realisedLine.withAlpha (0.9f));
        g.strokePath (realised, juce::PathStrokeType (1.2f));
    }

    // The curve, with one set of air terms.
    const auto terms = airTermsFromNormalised (in.temperature, in.humidity, in.altitude);
    juce::Path curve;
    for (int i = 0; i < responseGraphPoints; ++i)
    {
        const float t = (float) i / (float) (responseGraphPoints - 1);
        const float f = 20.0f * std::pow (1000.0f, t);
        bool saturated = false;
        const double attenuation = targetAttenuationDb ((double) f, in.distance, terms, in.dryWet, farsound::designCapDb, saturated);
        const float level = juce::jlimit (-30.0f, 0.0f, (float) (-attenuation - (double) in.distanceDropDb));
        const juce::Point<float> point ((float) gx + (float) gw * t, yOf (level));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (cyan.withAlpha (0.95f));
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace farsound
