#include "RenderOptions.h"

#include "dsp/ParameterScales.h"
#include "presets/LocationPresets.h"
#include "dsp/StrictUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace farsound::render
{
namespace
{
// "4s", "250ms": seconds (not negative), or nothing.
std::optional<double> parseSeconds (const juce::String& text)
{
    const bool millis = text.endsWithIgnoreCase ("ms");
    if (! millis && ! text.endsWithIgnoreCase ("s"))
        return std::nullopt;
    const auto number = text.dropLastCharacters (millis ? 2 : 1).trim();
    if (number.isEmpty() || ! number.containsOnly ("0123456789.") || ! std::isfinite (number.getDoubleValue()))
        return std::nullopt;
    return number.getDoubleValue() / (millis ? 1000.0 : 1.0);
}

// "25m/s", "90km/h", "55mph": metres per second (above 0), or nothing.
std::optional<double> parseSpeed (const juce::String& text)
{
    const std::pair<const char*, double> units[] = { { "m/s", 1.0 }, { "km/h", 1000.0 / 3600.0 }, { "mph", 1609.344 / 3600.0 } };
    for (const auto& [unit, metresPerSecond] : units)
        if (text.endsWithIgnoreCase (unit))
        {
            const auto number = text.dropLastCharacters ((int) std::strlen (unit)).trim();
            const double value = number.getDoubleValue();
            if (number.isEmpty() || ! number.containsOnly ("0123456789.") || ! (value > 0.0) || ! std::isfinite (value))
                return std::nullopt;
            return number.getDoubleValue() * metresPerSecond;
        }
    return std::nullopt;
}

juce::String presetNames()
{
    juce::StringArray names;
    for (const auto& p : locationPresets)
        names.add ("\"" + juce::String (p.name) + "\"");
    return names.joinIntoString (", ");
}
} // namespace

juce::String parameterOptionsText()
{
    juce::String text;
    for (const auto& row : parameterRows())
        text << ("  " + juce::String (row.option) + " " + row.optionValue).paddedRight (' ', 23) << row.optionHelp << "\n";
    return text;
}

juce::String usageText()
{
    return "usage: farsound-render INPUT OUTPUT [options]\n"
           "       farsound-render INPUT... --out-dir DIR [options]\n"
           "  Renders INPUT (WAV, AIFF or FLAC; mono or stereo) through Farsound into OUTPUT\n"
           "  (format by extension: .wav, .aif/.aiff, .flac). '-' reads a WAV stream (8 to 32-bit\n"
           "  PCM or 32-bit float) from standard input as it arrives, or writes one to standard\n"
           "  output as it renders; a moving source or --travel-time stores standard input in a\n"
           "  temporary file first. A WAV output keeps a WAV input's bext chunk and cue markers.\n"
           "  Options take their value after a space or an '=' (--gain=-3).\n"
           "options:\n"
           + parameterOptionsText()
           + "  --distance-to D      move the source from --distance to D over the file\n"
             "  --path D,D,...       move the source through these distances, evenly over the file;\n"
             "                       with times, at those times: --path 0s:500m,4s:20m,8s:500m\n"
             "  --pass-by V,D        a source passing on a straight line at speed V (25m/s, 90km/h,\n"
             "                       55mph), closest (D) at the middle of the file\n"
             "  --travel-time        the same as --travel doppler: the sound arrives d/c late and\n"
             "                       a moving source is Doppler-shifted\n"
             "                       (cue markers stay where they are in the input's timeline)\n"
             "  --preset NAME        a location preset: sets temperature and humidity (unless given)\n"
             "  --list-presets       print the presets and exit\n"
             "batch:\n"
             "  --out-dir DIR        render every INPUT into DIR as <name>.<ext>\n"
             "  --distances D,D,...  render each INPUT at each distance, as <name>@<D>.<ext>\n"
             "  --format F           wav, aiff or flac (default: the input's)\n"
             "  --jobs N             files rendered at once (default: one per core)\n"
             "  --overwrite          replace existing outputs (otherwise they are skipped)\n"
             "  --verbose            for each file what --dry-run prints, then its peaks and speed\n"
             "output:\n"
             "  --bits 16|24|32      output sample format (default: WAV 32-bit float, AIFF and FLAC 24)\n"
             "  --block N            block size in samples (default 512)\n"
             "  --plugin PATH        a Farsound.vst3 or Farsound.lv2 bundle (default: the first\n"
             "                       Farsound.vst3 of the places below)\n"
             "  --snapshot FILE.png  also write a picture of the plug-in window with these settings\n"
             "  --quiet              no progress and no summary\n"
             "  --dry-run            print what each file would be rendered with (settings in both\n"
             "                       unit systems, travel time figures, the air's attenuation at 1,\n"
             "                       4 and 10 kHz) and render nothing\n"
             "  --version            print the version and exit\n"
             "  --diagnostics FILE   write the diagnostic tables of the designs near 2 km to FILE,\n"
             "                       every one (files then render one at a time); without it they\n"
             "                       are discarded\n";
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
// Applies one option that takes a value; returns a usage error, or nothing.
// A list of distances separated by commas into distances; with times (a path's "4s:20m"), each
// point's time into times (every point timed, or none). An error, or nothing.
juce::String applyDistances (std::vector<float>& distances, std::vector<double>* times, const juce::String& arg, const juce::String& value)
{
    juce::StringArray items;
    items.addTokens (value, ",", "");
    items.trim();
    items.removeEmptyStrings();
    if (items.isEmpty())
        return arg + " needs distances separated by commas";
    for (const auto& item : items)
    {
        if (times != nullptr && item.containsChar (':'))
        {
            const auto seconds = parseSeconds (item.upToFirstOccurrenceOf (":", false, false).trim());
            if (! seconds.has_value())
                return "a time on " + arg + " must be a number of s or ms, e.g. 4s:20m";
            if (! times->empty() && *seconds <= times->back())
                return "the times on " + arg + " must rise from point to point";
            times->push_back (*seconds);
        }
        const auto distance = times != nullptr ? item.fromLastOccurrenceOf (":", false, false).trim() : item;
        const auto parsed = parameterRow (Parameter::distance).parse (distance.toStdString());
        if (! parsed.value.has_value())
            return parsed.error;
        distances.push_back (*parsed.value);
    }
    if (times != nullptr && ! times->empty() && times->size() != distances.size())
        return "give every point on " + arg + " a time, or none";
    return {};
}

juce::String applyOption (RenderOptions& o, std::optional<juce::String>& preset, const juce::String& arg, const juce::String& value,
                          const juce::File& cwd)
{
    const auto& rows = parameterRows();
    const auto* row = std::find_if (rows.begin(), rows.end(), [&] (const auto& r) { return arg == r.option; });
    if (row != rows.end() || arg == "--distance-to")
    {
        const auto& parser = row != rows.end() ? *row : parameterRow (Parameter::distance);
        const auto parsed = parser.parse (value.toStdString());
        auto& target = row != rows.end() ? o.parameters.values[(size_t) (row - rows.begin())] : o.parameters.distanceTo;
        target = parsed.value;
        return parsed.error;
    }

    if (arg == "--preset")
        preset = value;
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
    else if (arg == "--out-dir")
        o.outDir = cwd.getChildFile (value);
    else if (arg == "--distances")
        return applyDistances (o.distances, nullptr, arg, value);
    else if (arg == "--path")
        return applyDistances (o.path, &o.pathSeconds, arg, value);
    else if (arg == "--pass-by")
    {
        const auto speed = parseSpeed (value.upToFirstOccurrenceOf (",", false, false).trim());
        const auto closest =
            parameterRow (Parameter::distance).parse (value.fromFirstOccurrenceOf (",", false, false).trim().toStdString());
        if (! value.containsChar (',') || ! speed.has_value() || ! closest.value.has_value())
            return "--pass-by needs a speed and the closest distance, e.g. 25m/s,15m (speeds in m/s, km/h or mph)";
        o.passBy = PassBy { *speed, scales::metresForNormalisedDistance (*closest.value) };
    }
    else if (arg == "--format")
    {
        o.format = value.toLowerCase();
        if (o.format == "aif")
            o.format = "aiff";
        if (o.format != "wav" && o.format != "aiff" && o.format != "flac")
            return "--format must be wav, aiff or flac";
    }
    else if (arg == "--jobs")
    {
        o.jobs = value.getIntValue();
        if (value != juce::String (o.jobs) || o.jobs < 1 || o.jobs > 64)
            return "--jobs must be a whole number from 1 to 64";
    }
    else if (arg == "--snapshot")
        o.snapshot = cwd.getChildFile (value);
    else if (arg == "--diagnostics")
        o.diagnostics = cwd.getChildFile (value);
    else
        return "unknown option " + arg;
    return {};
}

// The option's flag in o when it is one that takes no value, or null.
bool* flagOption (RenderOptions& o, const juce::String& arg)
{
    if (arg == "--help" || arg == "-h")
        return &o.help;
    const std::pair<const char*, bool RenderOptions::*> flags[] = {
        { "--quiet", &RenderOptions::quiet },         { "--list-presets", &RenderOptions::listPresets },
        { "--overwrite", &RenderOptions::overwrite }, { "--travel-time", &RenderOptions::travelTime },
        { "--verbose", &RenderOptions::verbose },     { "--dry-run", &RenderOptions::dryRun },
        { "--version", &RenderOptions::version },
    };
    for (const auto& [name, member] : flags)
        if (arg == name)
            return &(o.*member);
    return nullptr;
}

bool takesValue (const juce::String& arg)
{
    for (const auto& row : parameterRows())
        if (arg == row.option)
            return true;
    return juce::StringArray { "--distance-to", "--preset",  "--bits",   "--block", "--plugin",   "--out-dir",    "--distances",
                               "--path",        "--pass-by", "--format", "--jobs",  "--snapshot", "--diagnostics" }
        .contains (arg);
}

// A preset sets the temperature and humidity that were not given explicitly.
juce::String applyPreset (ParameterSettings& parameters, const juce::String& name)
{
    const auto found = std::find_if (locationPresets.begin(), locationPresets.end(),
                                     [&] (const auto& p) { return name.equalsIgnoreCase (p.name); });
    if (found == locationPresets.end())
        return "unknown preset \"" + name + "\"; the presets are: " + presetNames();
    if (! parameters[Parameter::temperature].has_value())
        parameters[Parameter::temperature] = presetTemperatureValue (*found);
    if (! parameters[Parameter::humidity].has_value())
        parameters[Parameter::humidity] = presetHumidityValue (*found);
    return {};
}
} // namespace

namespace
{
// Every option into o, every other argument into positional (a path, or "-"). An error, or
// nothing.
juce::String readArguments (const juce::StringArray& args, RenderOptions& o, std::optional<juce::String>& preset,
                            juce::StringArray& positional)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& given = args[i];
        if (! given.startsWith ("--") && given != "-h")
        {
            positional.add (given);
            continue;
        }

        // --option VALUE or --option=VALUE.
        const auto arg = given.upToFirstOccurrenceOf ("=", false, false);
        const bool inlineValue = given.containsChar ('=');
        if (bool* flag = flagOption (o, arg))
        {
            if (inlineValue)
                return arg + " takes no value";
            *flag = true;
            continue;
        }
        if (! takesValue (arg))
            return "unknown option " + arg;
        if (! inlineValue && i + 1 >= args.size())
            return arg + " needs a value";
        const auto value = inlineValue ? given.fromFirstOccurrenceOf ("=", false, false) : args[++i];
        if (const auto error = applyOption (o, preset, arg, value, o.workingDirectory); error.isNotEmpty())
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
    o.inputs.add (positional[0]);
    o.output = positional[1];
    return {};
}
} // namespace

ParseResult parseArguments (const juce::StringArray& args, const juce::File& cwd)
{
    RenderOptions o;
    o.workingDirectory = cwd;
    juce::StringArray positional;
    std::optional<juce::String> preset;
    if (auto error = readArguments (args, o, preset, positional); error.isNotEmpty())
        return { std::nullopt, error };
    if (auto error = settleParameters (o, preset); error.isNotEmpty())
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
