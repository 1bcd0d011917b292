#pragma once

#include "Cascade.h"
#include "Design.h"
#include "ExactlyEqual.h"
#include "Ground.h"
#include "ParameterScales.h"
#include "Travel.h"

#include <array>
#include <optional>
#include <string>

// Every parameter in one row: its identity, its value texts in both unit systems and how a text
// in the units people use becomes its stored value. The host's parameter layout, the editor's
// value labels, the renderer's options and usage text, and the tests are made from these rows.
namespace farsound
{
enum class Units
{
    imperial,
    metric
};

// A text read as a stored value (0..1), or what is wrong with it.
struct ParsedValue
{
    std::optional<float> value;
    std::string error;
};

struct ParameterRow
{
    const char* id;                       // the saved state's key and the LV2 symbol: never renamed
    const char* name;                     // the host's name
    float defaultValue;                   // normalised (0..1), as a host hands it over; a choice's spread over its choices
    const char* const* choices = nullptr; // a choice parameter's names (null for a continuous one)
    int numChoices = 0;
    bool automatable = true;
    // The host's value text (in the host's fixed units), and the editor's in the chosen units, of
    // a normalised value.
    std::string (*hostText) (float value) = nullptr;
    std::string (*displayText) (float value, Units units) = nullptr;
    // "300m", "68F", "-3", "precise": the normalised value (0..1) a host is handed, or an error.
    ParsedValue (*parse) (const std::string& text) = nullptr;
    const char* option = nullptr;      // the renderer's option
    const char* optionValue = nullptr; // the name of its value in the usage text
    const char* optionHelp = nullptr;  // and its line there

    bool isChoice() const noexcept { return choices != nullptr; }
};

// In the order the host sees them; new parameters are appended.
enum class Parameter
{
    distance,
    temperature,
    humidity,
    distanceAtt,
    dryWet,
    gain,
    design,
    altitude,
    travel,
    ground,
    sourceHeight,
    listenerHeight
};
constexpr int numParameters = 12;

// Every parameter's normalised value (0..1, as a host hands it over), in the table's order.
using ParameterValues = std::array<float, numParameters>;

const std::array<ParameterRow, numParameters>& parameterRows() noexcept;
const ParameterRow& parameterRow (Parameter p) noexcept;

// The row with this ID or host name, or null.
const ParameterRow* findParameterRow (const std::string& idOrName) noexcept;

// A choice parameter's index for a normalised value (rounded as a host's choice parameter
// rounds it), and the normalised value of an index.
int choiceIndex (const ParameterRow& row, float normalised) noexcept;
int choiceIndex (Parameter p, float normalised) noexcept;
float normalisedChoice (Parameter p, int index) noexcept;

// The choice a normalised value selects, and the values' choices.
Design designFor (float normalised) noexcept;
Travel travelFor (float normalised) noexcept;
Ground groundFor (float normalised) noexcept;
Design chosenDesign (const ParameterValues& values) noexcept;
Travel chosenTravel (const ParameterValues& values) noexcept;
Ground chosenGround (const ParameterValues& values) noexcept;

// A parameter's saved-state key and default (normalised), from its row.
inline const char* idOf (Parameter p) noexcept { return parameterRow (p).id; }
inline float defaultOf (Parameter p) noexcept { return parameterRow (p).defaultValue; }
// Every default.
ParameterValues defaultValues() noexcept;

// What the physics reads of a set of values, so that the table alone names each parameter: the
// design's inputs, and the level drop's distance and its drop per doubling (normalised). Inline:
// the engine reads them every sample.
inline DesignInputs designInputsOf (const ParameterValues& v) noexcept
{
    auto value = [&v] (Parameter p) { return v[(size_t) p]; };
    return { value (Parameter::distance), value (Parameter::temperature), value (Parameter::humidity), value (Parameter::dryWet),
             value (Parameter::altitude) };
}
struct LevelDropInputs
{
    float distance, perDoubling;
    bool operator== (const LevelDropInputs& o) const noexcept
    {
        return exactlyEqual (distance, o.distance) && exactlyEqual (perDoubling, o.perDoubling);
    }
    bool operator!= (const LevelDropInputs& o) const noexcept { return ! (*this == o); }
};
inline LevelDropInputs levelDropInputsOf (const ParameterValues& v) noexcept
{
    return { v[(size_t) Parameter::distance], v[(size_t) Parameter::distanceAtt] };
}
// The output gain (normalised), and the sound's travel time in seconds over the distance in the
// air the values describe.
inline float outputGainOf (const ParameterValues& v) noexcept { return v[(size_t) Parameter::gain]; }
double travelSecondsOf (const ParameterValues& values) noexcept;

// The texts' shared form: one decimal and a unit after a space ("984.3 ft", "70.0 %").
std::string oneDecimal (double value, const char* unit);
} // namespace farsound
