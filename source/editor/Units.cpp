#include "Units.h"

namespace farsound
{
namespace
{
float clampUnit (float v) { return juce::jlimit (0.0f, 1.0f, v); }
juce::String oneDecimal (float value, const char* suffix) { return juce::String ((double) value, 1) + suffix; }
} // namespace

float distanceFeet (float normalisedDistance)
{
    const float x = clampUnit (normalisedDistance);
    return (((105600.0f * x) * x) * x) * x;
}

float distanceMetres (float normalisedDistance)
{
    return distanceFeet (normalisedDistance) * 0.3048f;
}

juce::String formatDistanceTextForUnits (float normalisedDistance, bool metric)
{
    if (metric)
    {
        const float metres = distanceMetres (normalisedDistance);
        return metres >= 1000.0f ? oneDecimal (metres / 1000.0f, " km") : oneDecimal (metres, " m");
    }

    const float feet = distanceFeet (normalisedDistance);
    return feet >= 5280.0f ? oneDecimal (feet / 5280.0f, " mi") : oneDecimal (feet, " ft");
}

const std::array<LocationPreset, 16> locationPresets { {
    { "African Savanna (Summer)", 82.0f, 70.0f },
    { "Alaska (Spring)", 50.0f, 55.0f },
    { "Amazon Forest", 90.0f, 82.0f },
    { "Antarctica (Summer)", -20.0f, 1.0f },
    { "Beijing (Spring)", 73.0f, 48.0f },
    { "Cape Town (Spring)", 68.0f, 76.0f },
    { "Death Valley (Summer)", 100.0f, 21.0f },
    { "Hong Kong (Spring)", 75.0f, 81.0f },
    { "London (Spring)", 57.0f, 74.0f },
    { "Los Angeles (Spring)", 73.0f, 70.0f },
    { "Moscow (Winter)", 27.0f, 83.0f },
    { "Mumbai (Spring)", 88.0f, 70.0f },
    { "New York (Spring)", 63.0f, 59.0f },
    { "S. Francisco (Spring)", 66.0f, 73.0f },
    { "Sahara (Summer)", 100.0f, 35.0f },
    { "Tokyo (Winter)", 48.0f, 52.0f },
} };

float presetTemperatureValue (const LocationPreset& preset)
{
    return clampUnit ((preset.temperatureF + 22.0f) / 144.0f);
}

float presetHumidityValue (const LocationPreset& preset)
{
    return clampUnit (preset.humidityPercent / 100.0f);
}
} // namespace farsound

juce::String formatTemperatureTextForUnits (float normalisedTemperature, bool metric)
{
    const float fahrenheit = juce::jlimit (0.0f, 1.0f, normalisedTemperature) * 144.0f - 22.0f;
    if (metric)
        return juce::String ((double) ((fahrenheit - 32.0f) * 0.5555556f), 1) + " C";
    return juce::String ((double) fahrenheit, 1) + " F";
}
