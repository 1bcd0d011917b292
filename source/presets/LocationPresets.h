#pragma once

#include "dsp/ParameterTable.h"

#include <array>
#include <string>

// Location presets: a place and season, with the temperature and humidity they set together.
// Shared by the editor's chooser and the renderer's --preset.
namespace farsound
{
struct LocationPreset
{
    const char* name;
    float temperatureF;
    float humidityPercent;
};

extern const std::array<LocationPreset, 16> locationPresets;

// The normalised parameter values a preset writes, clamped to 0..1.
float presetTemperatureValue (const LocationPreset& preset) noexcept;
float presetHumidityValue (const LocationPreset& preset) noexcept;

// The parameters a preset sets and their values, in the order it writes them.
struct PresetValue
{
    Parameter parameter;
    float value;
};
std::array<PresetValue, 2> presetValues (const LocationPreset& preset) noexcept;

// The preset of this name, its case ignored (as the renderer's --preset and the Python module
// read it), or null. Any thread.
const LocationPreset* findLocationPreset (const std::string& name) noexcept;
// Every preset's name in quotes, separated by commas: the list an unknown name's error gives.
std::string quotedPresetNames();

// A preset counts as still selected while both values lie closer than this to its own.
constexpr float presetTolerance = 0.0015f;
} // namespace farsound
