#include "editor/PeakMeters.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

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

// One meter's segments, bottom up, from the meter's left edge x; the box's top is at top.
void drawMeter (juce::Graphics& g, float x, float top, float level)
{
    const float norm = meterNorm (level);
    for (int i = 0; i < meterSegments; ++i)
    {
        const bool lit = ((float) i + 0.75f) / (float) meterSegments <= norm;
        g.setColour (lit ? cyan.withAlpha ((float) i * 0.55f / 18.0f + 0.34f) : paper.withAlpha (0.08f));
        g.fillRoundedRectangle (x, top + (float) (121 - 6 * i), 21.0f, 3.0f, 1.5f);
    }
}
} // namespace

void PeakMeters::tick (float newLeft, float newRight)
{
    const float decayedLeft = left * decayPerTick;
    const float decayedRight = right * decayPerTick;
    const float previousLeft = left, previousRight = right;
    left = decayedLeft > newLeft ? decayedLeft : newLeft;
    right = decayedRight > newRight ? decayedRight : newRight;
    // Silent meters stay as they are drawn.
    if (! (left == previousLeft && right == previousRight))
        repaint();
}

void PeakMeters::paint (juce::Graphics& g)
{
    // In the window's coordinates (see HeaderPanel::paint); the box's edge clear of the clip's.
    g.setOrigin (-getPosition());
    const float x = (float) (getX() + margin), y = (float) (getY() + margin);

    g.setColour (meterBox);
    g.fillRoundedRectangle (x, y, 70.0f, 138.0f, 2.0f);
    g.setColour (paper.withAlpha (0.18f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, 69.0f, 137.0f, 2.0f, 1.0f);

    drawMeter (g, x + 10.0f, y, left);
    drawMeter (g, x + 39.0f, y, right);

    g.setColour (paper.withAlpha (0.45f));
    g.setFont (farsound::editorFont (9.0f, true));
    g.drawText ("L", juce::Rectangle<float> (x + 10.0f, y + 127.0f, 21.0f, 10.0f), juce::Justification::centred, true);
    g.drawText ("R", juce::Rectangle<float> (x + 39.0f, y + 127.0f, 21.0f, 10.0f), juce::Justification::centred, true);
}
