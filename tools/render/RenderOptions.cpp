#include "RenderOptions.h"

#include "ParameterUnits.h"
#include "dsp/ParameterScales.h"
#include "presets/LocationPresets.h"

#include <algorithm>

namespace farsound::render
{
namespace
{
juce::String presetNames()
{
    juce::StringArray names;
    for (const auto& p : locationPresets)
        names.add ("\"" + juce::String (p.name) + "\"");
    return names.joinIntoString (", ");
}
} // namespace

juce::String usageText()
{
    return "usage: farsound-render INPUT OUTPUT [options]\n"
           "  Renders INPUT (WAV, AIFF or FLAC; mono or stereo) through Farsound into OUTPUT\n"
           "  (format by extension: .wav, .aif/.aiff, .flac).\n"
           "options:\n"
           "  --distance D         300m, 1.5km, 984ft, 2mi (0 to 20 mi)\n"
           "  --distance-to D      move the source from --distance to D over the file\n"
           "  --temperature T      20C or 68F (-30 to 50 C)\n"
           "  --humidity H         relative humidity in percent (0 to 100)\n"
           "  --distance-att A     level drop in dB per doubling of distance (0 to 18)\n"
           "  --dry-wet W          share of the effect in percent (0 to 100)\n"
           "  --gain G             output gain in dB (up to +20) or -inf\n"
           "  --design D           classic (default) or precise: how the cascade follows the curve\n"
           "  --preset NAME        a location preset: sets temperature and humidity (unless given)\n"
           "  --list-presets       print the presets and exit\n"
           "  --bits 16|24|32      output sample format (default: 32-bit float; FLAC: 24)\n"
           "  --block N            block size in samples (default 512)\n"
           "  --plugin PATH        a Farsound.vst3 or Farsound.lv2 bundle (default: the first\n"
           "                       Farsound.vst3 of the places below)\n"
           "  --snapshot FILE.png  also write a picture of the plug-in window with these settings\n"
           "  --quiet              no progress and no summary\n";
}

juce::String presetListText()
{
    juce::String text;
    for (const auto& p : locationPresets)
    {
        const float celsius = (p.temperatureF - 32.0f) * 5.0f / 9.0f;
        text << juce::String (p.name).paddedRight (' ', 26) << juce::String (p.temperatureF, 1) << " F / "
             << juce::String (celsius, 1) << " C, " << juce::String (p.humidityPercent, 0) << " % humidity\n";
    }
    return text;
}

namespace
{
// Options that take a value in a physical unit and set one parameter.
using Parser = units::Parsed (*) (const juce::String&);
struct ValueOption
{
    const char* name;
    std::optional<float> ParameterSettings::*target;
    Parser parse;
};

const ValueOption valueOptions[] = {
    { "--distance", &ParameterSettings::distance, units::parseDistance },
    { "--distance-to", &ParameterSettings::distanceTo, units::parseDistance },
    { "--temperature", &ParameterSettings::temperature, units::parseTemperature },
    { "--humidity", &ParameterSettings::humidity, units::parseHumidity },
    { "--distance-att", &ParameterSettings::distanceAtt, units::parseDistanceAtt },
    { "--dry-wet", &ParameterSettings::dryWet, units::parseDryWet },
    { "--gain", &ParameterSettings::gain, units::parseGain },
};

// Applies one option that takes a value; returns a usage error, or nothing.
juce::String applyOption (RenderOptions& o, std::optional<juce::String>& preset, const juce::String& arg,
                          const juce::String& value, const juce::File& cwd)
{
    const auto* valueOption = std::find_if (std::begin (valueOptions), std::end (valueOptions),
                                            [&] (const auto& v) { return arg == v.name; });
    if (valueOption != std::end (valueOptions))
    {
        const auto parsed = valueOption->parse (value);
        o.parameters.*(valueOption->target) = parsed.value;
        return parsed.error;
    }

    if (arg == "--preset")
        preset = value;
    else if (arg == "--design")
    {
        const auto& choices = designChoices;
        const auto* found = std::find_if (choices.begin(), choices.end(), [&] (const char* c) { return value.equalsIgnoreCase (c); });
        if (found == choices.end())
            return "--design must be classic or precise";
        o.parameters.design = (float) (found - choices.begin()) / (float) (choices.size() - 1);
    }
    else if (arg == "--bits")
    {
        o.bits = value.getIntValue();
        if (value != juce::String (o.bits) || (o.bits != 16 && o.bits != 24 && o.bits != 32))
            return "--bits must be 16, 24 or 32";
    }
    else if (arg == "--block")
    {
        o.blockSize = value.getIntValue();
        if (value != juce::String (o.blockSize) || o.blockSize < 1 || o.blockSize > 65536)
            return "--block must be a whole number from 1 to 65536";
    }
    else if (arg == "--plugin")
        o.plugin = cwd.getChildFile (value);
    else if (arg == "--snapshot")
        o.snapshot = cwd.getChildFile (value);
    else
        return "unknown option " + arg;
    return {};
}

// A preset sets the temperature and humidity that were not given explicitly.
juce::String applyPreset (ParameterSettings& parameters, const juce::String& name)
{
    const auto found = std::find_if (locationPresets.begin(), locationPresets.end(),
                                     [&] (const auto& p) { return name.equalsIgnoreCase (p.name); });
    if (found == locationPresets.end())
        return "unknown preset \"" + name + "\"; the presets are: " + presetNames();
    if (! parameters.temperature.has_value())
        parameters.temperature = presetTemperatureValue (*found);
    if (! parameters.humidity.has_value())
        parameters.humidity = presetHumidityValue (*found);
    return {};
}
} // namespace

ParseResult parseArguments (const juce::StringArray& args, const juce::File& cwd)
{
    RenderOptions o;
    juce::StringArray positional;
    std::optional<juce::String> preset;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--list-presets")
            o.listPresets = true;
        else if (arg.startsWith ("--"))
        {
            if (i + 1 >= args.size())
                return { std::nullopt, arg + " needs a value" };
            if (const auto error = applyOption (o, preset, arg, args[++i], cwd); error.isNotEmpty())
                return { std::nullopt, error };
        }
        else
            positional.add (arg);
    }

    if (preset.has_value())
        if (const auto error = applyPreset (o.parameters, *preset); error.isNotEmpty())
            return { std::nullopt, error };

    if (o.help || o.listPresets)
        return { o, {} };

    if (positional.size() != 2)
        return { std::nullopt, positional.size() < 2 ? "an INPUT and an OUTPUT file are needed" : "too many arguments: " + positional.joinIntoString (" ") };

    o.input = cwd.getChildFile (positional[0]);
    o.output = cwd.getChildFile (positional[1]);
    return { o, {} };
}
} // namespace farsound::render
