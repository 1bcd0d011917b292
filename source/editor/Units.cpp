#include "Units.h"

#include "dsp/ParameterScales.h"

namespace
{
juce::String oneDecimal (float value, const char* suffix) { return juce::String ((double) value, 1) + suffix; }
} // namespace

namespace farsound
{
juce::String formatDistanceTextForUnits (float normalisedDistance, bool metric)
{
    if (metric)
    {
        const float metres = scales::distanceMetres (normalisedDistance);
        return metres >= 1000.0f ? oneDecimal (metres / 1000.0f, " km") : oneDecimal (metres, " m");
    }

    const float feet = scales::distanceFeet (normalisedDistance);
    return feet >= scales::feetPerMile ? oneDecimal (feet / scales::feetPerMile, " mi") : oneDecimal (feet, " ft");
}
} // namespace farsound

juce::String formatTemperatureTextForUnits (float normalisedTemperature, bool metric)
{
    const float fahrenheit = farsound::scales::temperatureFahrenheit (normalisedTemperature);
    if (metric)
        return oneDecimal (farsound::scales::fahrenheitToCelsius (fahrenheit), " C");
    return oneDecimal (fahrenheit, " F");
}
