#include "Settings.h"

#include "ArgumentError.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"
#include "motion/MotionText.h"
#include "presets/LocationPresets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace farsound::python
{
namespace
{
float parseDistance (const std::string& keyword, const std::string& text)
{
    const auto parsed = parameterRow (Parameter::distance).parse (trimmed (text));
    if (! parsed.value.has_value())
        throw ArgumentError (keyword, parsed.error);
    return *parsed.value;
}
} // namespace

std::string keywordOf (const ParameterRow& row)
{
    std::string keyword = row.option != nullptr ? std::string (row.option).substr (2) : std::string (row.id);
    std::replace (keyword.begin(), keyword.end(), '-', '_');
    return keyword;
}

bool isParameterKeyword (const std::string& keyword)
{
    const auto& rows = parameterRows();
    return std::any_of (rows.begin(), rows.end(), [&keyword] (const ParameterRow& row) { return keywordOf (row) == keyword; });
}

bool setParameter (Settings& settings, const std::string& keyword, const std::string& text)
{
    const auto& rows = parameterRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (keywordOf (rows[i]) == keyword)
        {
            const auto parsed = rows[i].parse (text);
            if (! parsed.value.has_value())
                throw ArgumentError (keyword, parsed.error);
            settings.given[i] = parsed.value;
            return true;
        }
    return false;
}

std::string numberText (const std::string& keyword, double number)
{
    char text[64];
    std::snprintf (text, sizeof text, "%.17g", number);
    const bool metres = keyword == keywordOf (parameterRow (Parameter::distance))
                        || keyword == keywordOf (parameterRow (Parameter::altitude))
                        || keyword == keywordOf (parameterRow (Parameter::sourceHeight))
                        || keyword == keywordOf (parameterRow (Parameter::listenerHeight));
    return std::string (text) + (metres && std::isfinite (number) ? "m" : "");
}

void setPath (Settings& settings, const std::vector<std::string>& points)
{
    if (points.empty())
        throw ArgumentError ("path", "needs at least one point, e.g. [\"0s:500m\", \"4s:20m\"]");
    std::vector<double> metres, seconds;
    for (const auto& point : points)
    {
        const auto colon = point.find (':');
        if (colon != std::string::npos)
        {
            const auto time = parsePathSeconds (point.substr (0, colon));
            if (! time.has_value())
                throw ArgumentError ("path", "the time of '" + point + "' must be a number of s or ms, e.g. 4s:20m");
            if (! seconds.empty() && *time <= seconds.back())
                throw ArgumentError ("path", "the times must rise from point to point ('" + point + "')");
            seconds.push_back (*time);
        }
        metres.push_back (scales::metresForNormalisedDistance (
            parseDistance ("path", colon != std::string::npos ? point.substr (point.rfind (':') + 1) : point)));
    }
    if (! seconds.empty() && seconds.size() != metres.size())
        throw ArgumentError ("path", "give every point a time, or none");
    settings.pathMetres = std::move (metres);
    settings.pathSeconds = std::move (seconds);
}

void setMetresPerSample (Settings& settings, std::vector<double> metres)
{
    if (metres.empty())
        throw ArgumentError ("path", "the array of metres per sample is empty");
    const double farthest = scales::metresForNormalisedDistance (1.0);
    for (size_t i = 0; i < metres.size(); ++i)
        if (! (metres[i] >= 0.0 && metres[i] <= farthest))
        {
            char text[160];
            std::snprintf (text, sizeof text, "sample %zu is %g m; distances lie between 0 and %.0f m", i, metres[i], farthest);
            throw ArgumentError ("path", text);
        }
    settings.metresPerSample = std::move (metres);
}

void setPassBy (Settings& settings, const std::vector<std::string>& parts)
{
    if (parts.size() != 2 && parts.size() != 3)
        throw ArgumentError ("pass_by", "needs (speed, closest) or (speed, closest, heard_at), e.g. (\"90km/h\", \"15m\")");
    const auto speed = parseSpeed (parts[0]);
    if (! speed.has_value())
        throw ArgumentError ("pass_by", "unknown speed '" + parts[0] + "': use a number above 0 in m/s, km/h or mph (e.g. 90km/h)");
    PassBySetting passBy { *speed, scales::metresForNormalisedDistance (parseDistance ("pass_by", parts[1])), {} };
    if (parts.size() == 3)
    {
        passBy.heardAtSeconds = parseMoment (parts[2]);
        if (! passBy.heardAtSeconds.has_value())
            throw ArgumentError ("pass_by", "the moment '" + parts[2] + "' must be in seconds, e.g. 12.5s or 12500ms");
    }
    settings.passBy = passBy;
}

void setPreset (Settings& settings, const std::string& name)
{
    const auto* preset = findLocationPreset (name);
    if (preset == nullptr)
        throw ArgumentError ("preset", "unknown preset \"" + name + "\"; the presets are: " + quotedPresetNames());
    settings.preset = preset->name;
}

void checkMotion (const Settings& s)
{
    const int ways = (! s.pathMetres.empty() || ! s.metresPerSample.empty() ? 1 : 0) + (s.passBy.has_value() ? 1 : 0);
    if (ways > 1)
        throw ArgumentError ("pass_by", "cannot be combined with path");
    if (ways > 0 && s.given[(size_t) Parameter::distance].has_value())
        throw ArgumentError ("distance", s.passBy.has_value() ? "cannot be combined with pass_by" : "cannot be combined with path");
}

ParameterValues valuesOf (const Settings& settings) { return valuesOf (settings, defaultValues()); }

ParameterValues valuesOf (const Settings& settings, ParameterValues values)
{
    if (settings.preset.has_value())
        if (const auto* preset = findLocationPreset (*settings.preset))
            for (const auto& [parameter, value] : presetValues (*preset))
                values[(size_t) parameter] = value;
    for (size_t i = 0; i < values.size(); ++i)
        if (settings.given[i].has_value())
            values[i] = *settings.given[i];
    for (size_t i = 0; i < values.size(); ++i)
        if (parameterRows()[i].isChoice())
            values[i] = normalisedChoice ((Parameter) i, choiceIndex (parameterRows()[i], values[i]));
    return values;
}

MotionPath motionOf (const Settings& settings, const ParameterValues& values, double sampleRate, long long length)
{
    if (settings.passBy.has_value())
    {
        const auto& p = *settings.passBy;
        double closest = (double) std::max (0LL, length - 1) / 2.0;
        if (p.heardAtSeconds.has_value())
        {
            // Heard closest then: emitted earlier by the travel time over the closest distance.
            const double travel = chosenTravel (values) == Travel::off
                                      ? 0.0
                                      : travelSeconds (scales::normalisedDistanceForMetres (p.closestMetres),
                                                       values[(size_t) Parameter::temperature], values[(size_t) Parameter::humidity],
                                                       values[(size_t) Parameter::altitude]);
            closest = (*p.heardAtSeconds - travel) * sampleRate;
        }
        return MotionPath::passBy (p.metresPerSecond, p.closestMetres, sampleRate, length, closest);
    }
    if (! settings.metresPerSample.empty())
    {
        std::vector<double> samples (settings.metresPerSample.size());
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (double) i;
        return { settings.metresPerSample, samples };
    }
    if (settings.pathMetres.empty())
        return { { scales::metresForNormalisedDistance (values[(size_t) Parameter::distance]) }, length };
    if (settings.pathSeconds.empty())
        return { settings.pathMetres, length };
    std::vector<double> samples;
    for (double seconds : settings.pathSeconds)
        samples.push_back (seconds * sampleRate);
    return { settings.pathMetres, samples };
}
} // namespace farsound::python
