#pragma once

#include "RenderOptions.h"

#include <variant>
#include <vector>

// The renderer's options in one table: how each is spelled, documented and applied. The command
// line's parser, --help and the manual page's option list are all made from its rows.
namespace farsound::render
{
// What the options on a command line set: the options, and the preset named, which is settled
// once every option has been read (the temperature and humidity given beside it win).
struct OptionTarget
{
    RenderOptions options;
    std::optional<juce::String> preset;
};

struct OptionRow;
// Applies an option's value; returns a usage error, or an empty string.
using ApplyValue = juce::String (*) (const OptionRow& row, OptionTarget& target, const juce::String& value);

struct OptionRow
{
    const char* name;      // "--out-dir"
    const char* alias;     // a short spelling ("-h"), or ""
    const char* valueName; // "DIR" in the help; "" for a flag
    const char* help;      // its lines in --help, '\n' between them
    const char* manual;    // the manual page's text where it says more than the help; "" = the help's
    const char* group;     // the heading --help lists it under: "options:", "batch:" or "output:"
    // A flag sets its member; an option with a value hands it to its function.
    std::variant<bool RenderOptions::*, ApplyValue> apply;
    const ParameterRow* parameter = nullptr; // the parameter table's row, for the parameters' options

    bool takesValue() const noexcept { return std::holds_alternative<ApplyValue> (apply); }
};

// Every option in the order --help lists them: the parameter table's options first, then the
// renderer's own. Built once, on first use; any thread.
const std::vector<OptionRow>& optionTable();

// The row spelled so (its name or its alias), or null. Any thread.
const OptionRow* findOption (const juce::String& spelling);

// --help's list: every option under its group's heading, its help beside it. Any thread.
juce::String optionListText();
} // namespace farsound::render
