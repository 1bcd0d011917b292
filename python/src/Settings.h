#pragma once

#include "dsp/ParameterTable.h"
#include "motion/MotionPath.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The settings a caller gives by name, read through the parameter table's own parsers, and where
// the source is: a fixed distance, a path of points, a distance per sample or a pass-by. Any
// thread; no Python here.
namespace farsound::python
{
struct PassBySetting
{
    double metresPerSecond = 0.0;
    double closestMetres = 0.0;
    std::optional<double> heardAtSeconds; // none: closest at the middle
};

struct Settings
{
    std::array<std::optional<float>, numParameters> given {}; // normalised
    std::optional<std::string> preset;
    std::vector<double> pathMetres, pathSeconds; // a path's points (and their times, or none)
    std::vector<double> metresPerSample;         // or a distance for every sample
    std::optional<PassBySetting> passBy;

    bool hasMotion() const noexcept { return ! pathMetres.empty() || ! metresPerSample.empty() || passBy.has_value(); }
};

// The keyword a parameter is set by: its renderer option without the dashes, '-' as '_'
// ("distance_att").
std::string keywordOf (const ParameterRow& row);

// Whether a keyword names a parameter.
bool isParameterKeyword (const std::string& keyword);
// Sets a parameter by its keyword from a text in the renderer's spelling ("1.5km", "68F"); a
// number stands for metres where the parameter is a distance, an altitude or a height. Throws
// ArgumentError naming the keyword; false for a keyword that is no parameter.
bool setParameter (Settings& settings, const std::string& keyword, const std::string& text);
// The text a number stands for, for a parameter's keyword ("1500" for distance: "1500m").
std::string numberText (const std::string& keyword, double number);

// "path": points "4s:20m" (every one timed, or none); "pass_by": speed, closest and optionally
// the moment it is heard closest; "preset": a location preset's name. Throw ArgumentError.
void setPath (Settings& settings, const std::vector<std::string>& points);
void setMetresPerSample (Settings& settings, std::vector<double> metres);
void setPassBy (Settings& settings, const std::vector<std::string>& parts);
void setPreset (Settings& settings, const std::string& name);
// Throws ArgumentError when more than one way of saying where the source is was given.
void checkMotion (const Settings& settings);

// Every parameter's value: the defaults, the preset's under what was given, the given ones, a
// choice as a host's choice parameter holds it.
ParameterValues valuesOf (const Settings& settings);
// The same over other values: the preset's, then the given ones.
ParameterValues valuesOf (const Settings& settings, ParameterValues base);

// Where the source is over length samples at sampleRate (the fixed distance of values when it
// does not move).
MotionPath motionOf (const Settings& settings, const ParameterValues& values, double sampleRate, long long length);
} // namespace farsound::python
