#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace farsound::render
{
// Normalised parameter values set on the command line; unset ones keep the plug-in's defaults.
struct ParameterSettings
{
    std::optional<float> distance, temperature, humidity, distanceAtt, dryWet, gain;
    std::optional<float> distanceTo; // moving source: distance at the end of the file
    std::optional<float> design;     // 0 Classic, 1 Precise
};

struct RenderOptions
{
    juce::File input, output;
    ParameterSettings parameters;
    int bits = 0;         // 16, 24 or 32; 0 = the format's default
    int blockSize = 512;
    juce::File plugin;    // empty = default bundle
    juce::File snapshot;  // empty = none
    bool quiet = false;
    bool listPresets = false;
    bool help = false;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error; // a usage error
};

ParseResult parseArguments (const juce::StringArray& args, const juce::File& workingDirectory);

juce::String usageText();
juce::String presetListText();
} // namespace farsound::render
