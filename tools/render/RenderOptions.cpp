#include "RenderOptions.h"

#include "OptionTable.h"
#include "dsp/StrictUtf8.h"
#include "presets/LocationPresets.h"

#include <algorithm>
#include <cstring>

namespace farsound::render
{
juce::String usageText()
{
    return "usage: farsound-render INPUT OUTPUT [options]\n"
           "       farsound-render INPUT... --out-dir DIR [options]\n"
           "  Renders INPUT (WAV, AIFF or FLAC; mono or stereo) through Farsound into OUTPUT\n"
           "  (format by extension: .wav, .aif/.aiff, .flac). '-' reads a WAV stream (8 to 32-bit\n"
           "  PCM or 32-bit float) from standard input as it arrives, or writes one to standard\n"
           "  output as it renders; a moving source or --travel-time stores standard input in a\n"
           "  temporary file first. A WAV output keeps a WAV input's bext chunk, cue markers and iXML.\n"
           "  Options take their value after a space or an '=' (--gain=-3).\n"
           + optionListText();
}

juce::String presetListText()
{
    juce::String text;
    for (const auto& p : locationPresets)
    {
        const float celsius = (p.temperatureF - 32.0f) * 5.0f / 9.0f;
        text << juce::String (p.name).paddedRight (' ', 26) << juce::String (p.temperatureF, 1) << " F / " << juce::String (celsius, 1)
             << " C, " << juce::String (p.humidityPercent, 0) << " % humidity\n";
    }
    return text;
}

namespace
{
// A preset sets the temperature and humidity that were not given explicitly.
juce::String applyPreset (ParameterSettings& parameters, const juce::String& name)
{
    const auto* found = findLocationPreset (name.toStdString());
    if (found == nullptr)
        return "unknown preset \"" + name + "\"; the presets are: " + juce::String (quotedPresetNames());
    for (const auto& [parameter, value] : presetValues (*found))
        if (! parameters[parameter].has_value())
            parameters[parameter] = value;
    return {};
}

// Every option into target, every other argument into positional (a path, or "-"). An error, or
// nothing.
juce::String readArguments (const juce::StringArray& args, OptionTarget& target, juce::StringArray& positional)
{
    for (int i = 0; i < args.size(); ++i)
    {
        // --option VALUE or --option=VALUE; a short alias (-h) stands alone.
        const auto& given = args[i];
        const bool longOption = given.startsWith ("--");
        const auto arg = longOption ? given.upToFirstOccurrenceOf ("=", false, false) : given;
        const auto* row = findOption (arg);
        if (! longOption && row == nullptr)
        {
            positional.add (given);
            continue;
        }
        if (row == nullptr)
            return "unknown option " + arg;

        const bool inlineValue = longOption && given.containsChar ('=');
        if (! row->takesValue())
        {
            if (inlineValue)
                return arg + " takes no value";
            target.options.*std::get<bool RenderOptions::*> (row->apply) = true;
            continue;
        }
        if (! inlineValue && i + 1 >= args.size())
            return arg + " needs a value";
        const auto value = inlineValue ? given.fromFirstOccurrenceOf ("=", false, false) : args[++i];
        if (const auto error = std::get<ApplyValue> (row->apply) (*row, target, value); error.isNotEmpty())
            return error;
    }
    return {};
}

// The preset under the options given beside it, and --travel-time as the travel setting it
// stands for. An error, or nothing.
juce::String settleParameters (RenderOptions& o, const std::optional<juce::String>& preset)
{
    if (preset.has_value())
        if (const auto error = applyPreset (o.parameters, *preset); error.isNotEmpty())
            return error;

    if (o.travelTime)
    {
        const auto doppler = parameterRow (Parameter::travel).parse ("doppler").value;
        if (o.parameters[Parameter::travel].has_value() && o.parameters[Parameter::travel] != doppler)
            return "--travel-time is --travel doppler: give one of them";
        o.parameters[Parameter::travel] = doppler;
    }
    return {};
}

// At most one way of saying where the source is. An error, or nothing.
juce::String checkMotion (const RenderOptions& o)
{
    const bool moving = o.parameters.distanceTo.has_value();
    const bool distanceGiven = o.parameters[Parameter::distance].has_value();
    if (! o.path.empty() && (moving || distanceGiven))
        return "--path cannot be combined with --distance or --distance-to";
    if (! o.distances.empty() && (moving || ! o.path.empty() || distanceGiven))
        return "--distances cannot be combined with --distance, --distance-to or --path";
    if (o.passBy.has_value() && (moving || ! o.path.empty() || distanceGiven || ! o.distances.empty()))
        return "--pass-by cannot be combined with --distance, --distance-to, --path or --distances";
    return {};
}

// The inputs and the output from the paths given: several inputs into --out-dir, or one INPUT
// and one OUTPUT. An error, or nothing.
juce::String placeFiles (RenderOptions& o, const juce::StringArray& positional)
{
    if (o.outDir != juce::File())
    {
        if (positional.isEmpty())
            return "no INPUT files given";
        if (positional.contains ("-"))
            return "standard input (-) needs an OUTPUT, not --out-dir";
        if (o.snapshot != juce::File())
            return "--snapshot needs a single OUTPUT, not --out-dir";
        o.inputs = positional;
        return {};
    }

    if (positional.size() != 2)
        return positional.size() < 2 ? "an INPUT and an OUTPUT file are needed"
                                     : "too many arguments: " + positional.joinIntoString (" ") + " (several inputs need --out-dir)";
    if (o.distances.size() > 1)
        return "a ladder of distances needs --out-dir";
    if (positional[1] == "-" && o.format.isNotEmpty() && o.format != "wav")
        return "standard output (-) is written as WAV";
    if (positional[0] == "-" && o.passBy.has_value() && o.passBy->heardAtCue.isNotEmpty())
        return "--pass-by at a cue marker needs an input file, not standard input (-)";
    o.inputs.add (positional[0]);
    o.output = positional[1];
    return {};
}
} // namespace

ParseResult parseArguments (const juce::StringArray& args, const juce::File& cwd)
{
    OptionTarget given;
    given.options.workingDirectory = cwd;
    juce::StringArray positional;
    if (auto error = readArguments (args, given, positional); error.isNotEmpty())
        return { std::nullopt, error };
    auto& o = given.options;
    if (auto error = settleParameters (o, given.preset); error.isNotEmpty())
        return { std::nullopt, error };
    if (o.help || o.listPresets || o.version)
        return { o, {} };
    if (auto error = checkMotion (o); error.isNotEmpty())
        return { std::nullopt, error };
    if (auto error = placeFiles (o, positional); error.isNotEmpty())
        return { std::nullopt, error };
    return { o, {} };
}

ParseResult parseCommandLine (int argc, const char* const* argv, const juce::File& cwd)
{
    // Checked before decoding: the framework's decoder has not always refused malformed UTF-8,
    // and a string it decoded from such bytes can be read past its end.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        if (! farsound::isStrictUtf8 (argv[i], std::strlen (argv[i])))
            return { std::nullopt, "argument " + juce::String (i) + " is not UTF-8 text" };
        args.add (juce::String::fromUTF8 (argv[i]));
    }
    return parseArguments (args, cwd);
}
} // namespace farsound::render
