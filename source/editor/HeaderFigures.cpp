#include "HeaderFigures.h"

#include "dsp/ParameterScales.h"

#include <cmath>

namespace farsound
{
namespace
{
juce::String roundedFigure (float value) { return juce::String ((long long) std::llround (value)); }
} // namespace

HeaderFigures headerFigures (const ParameterValues& values, Units units)
{
    const auto drop = levelDropInputsOf (values);
    const float feet = scales::distanceFeet (drop.distance);
    const float metres = scales::distanceMetres (drop.distance);

    HeaderFigures f;
    if (units == Units::metric)
    {
        const bool km = metres >= 1000.0f;
        f.distanceFigure = km ? juce::String ((double) (metres / 1000.0f), 1) : roundedFigure (metres);
        f.distanceUnit = km ? "km" : "meters";
    }
    else
    {
        const bool miles = feet >= scales::feetPerMile;
        f.distanceFigure = miles ? juce::String ((double) (feet / scales::feetPerMile), 1) : roundedFigure (feet);
        f.distanceUnit = miles ? "miles" : "feet";
    }

    f.distanceDropDb = scales::distanceAttDb (drop.perDoubling) * std::log2 (juce::jmax (metres, 1.0f));

    const float gainDb = scales::gainDb (outputGainOf (values));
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

juce::String travelTimeText (double seconds)
{
    if (seconds < 0.01)
        return juce::String (seconds * 1000.0, 1) + " ms";
    if (seconds < 0.9995)
        return juce::String ((int) std::lround (seconds * 1000.0)) + " ms";
    return juce::String (seconds, seconds < 9.995 ? 2 : 1) + " s";
}
} // namespace farsound
