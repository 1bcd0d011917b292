#include "LocationPresets.h"

#include "dsp/ParameterScales.h"

#include <algorithm>
#include <cctype>

namespace farsound
{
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

float presetTemperatureValue (const LocationPreset& preset) noexcept
{
    return scales::normalisedTemperatureForFahrenheit (preset.temperatureF);
}

float presetHumidityValue (const LocationPreset& preset) noexcept { return scales::clampUnit (preset.humidityPercent / 100.0f); }

std::array<PresetValue, 2> presetValues (const LocationPreset& preset) noexcept
{
    return { { { Parameter::temperature, presetTemperatureValue (preset) }, { Parameter::humidity, presetHumidityValue (preset) } } };
}

const LocationPreset* findLocationPreset (const std::string& name) noexcept
{
    const auto sameLetters = [&name] (const LocationPreset& preset) {
        const std::string other (preset.name);
        return name.size() == other.size() && std::equal (name.begin(), name.end(), other.begin(), [] (char a, char b) {
                   return std::tolower ((unsigned char) a) == std::tolower ((unsigned char) b);
               });
    };
    const auto found = std::find_if (locationPresets.begin(), locationPresets.end(), sameLetters);
    return found != locationPresets.end() ? &*found : nullptr;
}

std::string quotedPresetNames()
{
    std::string names;
    for (const auto& preset : locationPresets)
        names += (names.empty() ? "\"" : ", \"") + std::string (preset.name) + "\"";
    return names;
}
} // namespace farsound
