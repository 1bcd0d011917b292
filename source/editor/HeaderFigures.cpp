#include "HeaderFigures.h"

#include "Units.h"

#include <cmath>

namespace farsound
{
namespace
{
juce::String roundedFigure (float value) { return juce::String ((long long) std::llround (value)); }
} // namespace

HeaderFigures headerFigures (float distance, float distanceAtt, float gain, bool metric)
{
    const float va = juce::jlimit (0.0f, 1.0f, distanceAtt);
    const float vg = juce::jlimit (0.0f, 1.0f, gain);
    const float feet = distanceFeet (distance);
    const float metres = feet * 0.3048f;

    HeaderFigures f;
    if (metric)
    {
        const bool km = metres >= 1000.0f;
        f.distanceFigure = km ? juce::String ((double) (metres / 1000.0f), 1) : roundedFigure (metres);
        f.distanceUnit = km ? "km" : "meters";
    }
    else
    {
        const bool miles = feet >= 5280.0f;
        f.distanceFigure = miles ? juce::String ((double) (feet / 5280.0f), 1) : roundedFigure (feet);
        f.distanceUnit = miles ? "miles" : "feet";
    }

    f.distanceDropDb = (va * (va * 18.0f)) * std::log2 (juce::jmax (metres, 1.0f));

    const float gainDb = vg > 0.0f ? 20.0f + 80.0f * std::log10 (vg) : -std::numeric_limits<float>::infinity();
    juce::String output;
    if (! std::isfinite (gainDb))
        output = "-inf dB";
    else
    {
        float level = gainDb - f.distanceDropDb;
        if (std::abs (level) < 0.05f)
            level = 0.0f;
        output = juce::String ((double) level, 1) + " dB";
    }
    f.outputFigure = output.upToFirstOccurrenceOf (" ", false, false);
    return f;
}
} // namespace farsound
