#include "OptionTable.h"

#include "dsp/ParameterScales.h"
#include "motion/MotionText.h"

#include <cmath>
#include <cstring>

namespace farsound::render
{
namespace
{
// A list of distances separated by commas into distances; with times (a path's "4s:20m"), each
// point's time into times (every point timed, or none). An error, or nothing.
juce::String readDistances (std::vector<float>& distances, std::vector<double>* times, const juce::String& arg, const juce::String& value)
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
            const auto seconds = parsePathSeconds (item.upToFirstOccurrenceOf (":", false, false).trim().toStdString());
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

// The appliers of the options that take a value: each sets what its option names, or returns why
// the value is refused.

juce::String applyParameter (const OptionRow& row, OptionTarget& target, const juce::String& value)
{
    const auto parsed = row.parameter->parse (value.toStdString());
    target.options.parameters.values[(size_t) (row.parameter - parameterRows().data())] = parsed.value;
    return parsed.error;
}

juce::String applyDistanceTo (const OptionRow&, OptionTarget& target, const juce::String& value)
{
    const auto parsed = parameterRow (Parameter::distance).parse (value.toStdString());
    target.options.parameters.distanceTo = parsed.value;
    return parsed.error;
}

juce::String applyPath (const OptionRow& row, OptionTarget& target, const juce::String& value)
{
    return readDistances (target.options.path, &target.options.pathSeconds, row.name, value);
}

juce::String applyDistances (const OptionRow& row, OptionTarget& target, const juce::String& value)
{
    return readDistances (target.options.distances, nullptr, row.name, value);
}

juce::String applyPassBy (const OptionRow&, OptionTarget& target, const juce::String& value)
{
    // SPEED,CLOSEST or SPEED,CLOSEST@WHEN
    const auto motion = value.upToFirstOccurrenceOf ("@", false, false);
    const auto speed = parseSpeed (motion.upToFirstOccurrenceOf (",", false, false).trim().toStdString());
    const auto closest = parameterRow (Parameter::distance).parse (motion.fromFirstOccurrenceOf (",", false, false).trim().toStdString());
    if (! motion.containsChar (',') || ! speed.has_value() || ! closest.value.has_value())
        return "--pass-by needs a speed and the closest distance, e.g. 25m/s,15m (speeds in m/s, km/h or mph)";
    PassBy passBy { *speed, scales::metresForNormalisedDistance (*closest.value), {}, {} };
    if (value.containsChar ('@'))
    {
        const auto when = value.fromFirstOccurrenceOf ("@", false, false).trim();
        if (when.startsWithIgnoreCase ("cue:"))
            passBy.heardAtCue = when.substring (4);
        else
            passBy.heardAtSeconds = parseMoment (when.toStdString());
        if (passBy.heardAtCue.isEmpty() && ! passBy.heardAtSeconds.has_value())
            return "the time after @ on --pass-by must be in seconds or a cue marker's name, e.g. 25m/s,15m@12.5s or "
                   "25m/s,15m@cue:Impact";
    }
    target.options.passBy = passBy;
    return {};
}

juce::String rememberPreset (const OptionRow&, OptionTarget& target, const juce::String& value)
{
    target.preset = value;
    return {};
}

juce::String applyFormat (const OptionRow&, OptionTarget& target, const juce::String& value)
{
    auto& format = target.options.format;
    format = value.toLowerCase();
    if (format == "aif")
        format = "aiff";
    if (format != "wav" && format != "aiff" && format != "flac")
        return "--format must be wav, aiff or flac";
    return {};
}

juce::String applyBits (const OptionRow&, OptionTarget& target, const juce::String& value)
{
    auto& bits = target.options.bits;
    bits = value.getIntValue();
    if (value != juce::String (bits) || (bits != 16 && bits != 24 && bits != 32))
        return "--bits must be 16, 24 or 32";
    return {};
}

// A whole number from low to high, written as such ("08" and "4.0" are refused).
template <int RenderOptions::*member, int low, int high>
juce::String applyWholeNumber (const OptionRow& row, OptionTarget& target, const juce::String& value)
{
    auto& number = target.options.*member;
    number = value.getIntValue();
    if (value != juce::String (number) || number < low || number > high)
        return juce::String (row.name) + " must be a whole number from " + juce::String (low) + " to " + juce::String (high);
    return {};
}

// A path, relative to the working directory.
template <juce::File RenderOptions::*member>
juce::String applyFile (const OptionRow&, OptionTarget& target, const juce::String& value)
{
    target.options.*member = target.options.workingDirectory.getChildFile (value);
    return {};
}

// The renderer's own options; the parameter table's come before them.
const OptionRow rendererOptions[] = {
    { "--distance-to", "", "D", "move the source from --distance to D over the file", "", "options:", applyDistanceTo },
    { "--path", "", "D,D,...",
      "move the source through these distances, evenly over the file;\n"
      "with times, at those times: --path 0s:500m,4s:20m,8s:500m",
      "Move the source through these distances, evenly spaced over the file, or at the times given with every point "
      "(--path 0s:500m,4s:20m,8s:500m; times in s or ms)",
      "options:", applyPath },
    { "--pass-by", "", "V,D[@T]",
      "a source passing on a straight line at speed V (25m/s, 90km/h,\n"
      "55mph), closest (D) at the middle of the file, or heard closest\n"
      "at T: in seconds (@12.5s) or at a WAV cue marker (@cue:NAME)",
      "A source passing on a straight line at speed V (m/s, km/h or mph), closest to the listener (at distance D) at the middle "
      "of the file: the distance is sqrt(D^2 + (V (t - t_mid))^2). With @T the closest point is heard at T instead: T in "
      "seconds (12.5, 12.5s or 12500ms; before the start or after the end too, for part of a pass-by) or cue:NAME, the cue "
      "marker of a WAV input labelled NAME. With travel time the source is closest the travel time over D earlier, so that "
      "the closest point is heard at T",
      "options:", applyPassBy },
    { "--travel-time", "", "",
      "the same as --travel doppler: the sound arrives d/c late and\n"
      "a moving source is Doppler-shifted\n"
      "(cue markers stay where they are in the input's timeline)",
      "The same as --travel doppler: delay the sound by its travel time d/c (c from the air's temperature, humidity and "
      "pressure); a moving source is then Doppler-shifted. The output is longer by the largest delay. Cue markers stay where "
      "they are in the input's timeline",
      "options:", &RenderOptions::travelTime },
    { "--preset", "", "NAME", "a location preset: sets temperature and humidity (unless given)", "", "options:", rememberPreset },
    { "--list-presets", "", "", "print the presets and exit", "", "options:", &RenderOptions::listPresets },

    { "--out-dir", "", "DIR", "render every INPUT into DIR as <name>.<ext>",
      "Render every INPUT into DIR as NAME.EXT, or NAME@D.EXT for each --distances step. Existing outputs there are skipped "
      "unless --overwrite is given",
      "batch:", applyFile<&RenderOptions::outDir> },
    { "--distances", "", "D,D,...", "render each INPUT at each distance, as <name>@<D>.<ext>", "", "batch:", applyDistances },
    { "--format", "", "F", "wav, aiff or flac (default: the input's)", "Output format in a batch: wav, aiff or flac (default: the input's)",
      "batch:", applyFormat },
    { "--jobs", "", "N", "files rendered at once (default: one per core)",
      "Render N files at once, each with its own plug-in instance (default: one per core)",
      "batch:", applyWholeNumber<&RenderOptions::jobs, 1, 64> },
    { "--overwrite", "", "", "replace existing outputs (otherwise they are skipped)",
      "Replace existing outputs in --out-dir (otherwise they are skipped)", "batch:", &RenderOptions::overwrite },
    { "--verbose", "", "", "for each file what --dry-run prints, then its peaks and speed", "", "batch:", &RenderOptions::verbose },

    { "--bits", "", "16|24|32", "output sample format (default: WAV 32-bit float, AIFF and FLAC 24)",
      "Output sample format (default: WAV 32-bit float, AIFF and FLAC 24); a depth the format cannot hold is refused with the "
      "depths it takes",
      "output:", applyBits },
    { "--block", "", "N", "block size in samples (default 512)", "", "output:", applyWholeNumber<&RenderOptions::blockSize, 1, 65536> },
    { "--plugin", "", "PATH",
      "a Farsound.vst3 or Farsound.lv2 bundle (default: the first\n"
      "Farsound.vst3 of the places below)",
      "The plug-in bundle to use: a Farsound.vst3 or Farsound.lv2 bundle. Without it the renderer looks, in this order, in the "
      "build tree it was built in (while that exists), ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3; --help lists the places",
      "output:", applyFile<&RenderOptions::plugin> },
    { "--snapshot", "", "FILE.png", "also write a picture of the plug-in window with these settings",
      "Also write a picture of the plug-in window with these settings; a moving source is shown where it starts (its distance "
      "at the first sample)",
      "output:", applyFile<&RenderOptions::snapshot> },
    { "--quiet", "", "", "no progress and no summary", "", "output:", &RenderOptions::quiet },
    { "--dry-run", "", "",
      "print what each file would be rendered with (settings in both\n"
      "unit systems, travel time figures, the air's attenuation at 1,\n"
      "4 and 10 kHz) and render nothing",
      "Read every input and print what it would be rendered with, rendering nothing: the input and output, the settings in "
      "both unit systems, the air path's attenuation at 1, 4 and 10 kHz, and with --travel-time the speed of sound, the "
      "delays and the Doppler factors c / (c + v)",
      "output:", &RenderOptions::dryRun },
    { "--version", "", "", "print the version and exit", "", "output:", &RenderOptions::version },
    { "--diagnostics", "", "FILE",
      "write the diagnostic tables of the designs near 2 km to FILE,\n"
      "every one (files then render one at a time); without it they\n"
      "are discarded",
      "", "output:", applyFile<&RenderOptions::diagnostics> },
    { "--help", "-h", "", "print the options and the places searched for the plug-in", "", "output:", &RenderOptions::help },
};
} // namespace

const std::vector<OptionRow>& optionTable()
{
    static const std::vector<OptionRow> table = [] {
        std::vector<OptionRow> rows;
        for (const auto& parameter : parameterRows())
            rows.push_back (
                { parameter.option, "", parameter.optionValue, parameter.optionHelp, "", "options:", applyParameter, &parameter });
        rows.insert (rows.end(), std::begin (rendererOptions), std::end (rendererOptions));
        return rows;
    }();
    return table;
}

const OptionRow* findOption (const juce::String& spelling)
{
    for (const auto& row : optionTable())
        if (spelling == row.name || (*row.alias != '\0' && spelling == row.alias))
            return &row;
    return nullptr;
}

juce::String optionListText()
{
    // The help starts in this column, its later lines too.
    constexpr int helpColumn = 23;
    juce::String text;
    const char* group = "";
    for (const auto& row : optionTable())
    {
        if (std::strcmp (group, row.group) != 0)
            text << (group = row.group) << "\n";
        juce::String spelling = "  ";
        if (*row.alias != '\0')
            spelling << row.alias << ", ";
        spelling << row.name;
        if (row.takesValue())
            spelling << " " << row.valueName;
        const auto lines = juce::StringArray::fromLines (row.help);
        text << (spelling + " ").paddedRight (' ', helpColumn) << lines[0] << "\n";
        for (int i = 1; i < lines.size(); ++i)
            text << juce::String::repeatedString (" ", helpColumn) << lines[i] << "\n";
    }
    return text;
}
} // namespace farsound::render
