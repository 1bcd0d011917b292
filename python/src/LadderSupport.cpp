#include "LadderSupport.h"

#include "ArgumentError.h"
#include "PythonArguments.h"
#include "motion/LadderNames.h"

#include <pybind11/stl.h>

#include <tuple>
#include <vector>

namespace farsound::python
{
namespace
{
namespace py = pybind11;

// A distance as render() takes it ("300m", "0.5mi", a number of metres): its normalised value.
float normalisedDistance (const py::handle& distance)
{
    py::dict keywords;
    keywords["distance"] = distance;
    const auto settings = readSettings (py::kwargs (keywords), false, "distance");
    return *settings.given[(size_t) Parameter::distance];
}

// (option, keyword, value name, help) of every parameter the renderer has an option for, in the
// table's order: "--distance-att" is set by the keyword "distance_att".
std::vector<std::tuple<std::string, std::string, std::string, std::string>> settingOptions()
{
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> options;
    for (const auto& row : parameterRows())
        if (row.option != nullptr)
            options.emplace_back (row.option, keywordOf (row), row.optionValue != nullptr ? row.optionValue : "",
                                  row.optionHelp != nullptr ? row.optionHelp : "");
    return options;
}
} // namespace

void addLadderSupport (py::module_& m)
{
    m.def (
        "distance_name", [] (const py::handle& distance) { return distanceName (normalisedDistance (distance)); }, py::arg ("distance"),
        "distance_name(distance) -> str: a ladder rung's name, one spelling per distance (\"300m\", \"1.5km\"); the distance "
        "as render() takes it.");
    m.def (
        "ladder_file_name",
        [] (const std::string& stem, const py::handle& distance, const std::string& extension) {
            return ladderFileName (stem, normalisedDistance (distance), extension);
        },
        py::arg ("stem"), py::arg ("distance"), py::arg ("extension"),
        "ladder_file_name(stem, distance, extension) -> str: the name farsound-render gives a ladder's output, "
        "\"door@300m.wav\" for (\"door\", \"300m\", \"wav\").");
    m.def ("setting_options", &settingOptions,
           "setting_options() -> list of (option, keyword, value_name, help): the renderer's options for the settings.");
    m.def (
        "check_settings",
        [] (const std::string& function, const py::kwargs& kwargs) {
            const auto settings = readSettings (kwargs, false, function.c_str());
            if (settings.given[(size_t) Parameter::distance].has_value())
                throw ArgumentError ("distance", "a ladder sets the distance; give the distances instead");
        },
        py::arg ("function"),
        "check_settings(function, **settings): raises as render() would for settings without a distance or motion; function "
        "names the caller in the message.");
}
} // namespace farsound::python
