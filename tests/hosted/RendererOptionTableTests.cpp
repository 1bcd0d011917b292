// Every option of the renderer's option table: read by the parser, listed by --help, in the
// manual page and in the command line fuzzer's dictionary.

#include "OptionTable.h"
#include "RendererRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// A valid value for every option that takes one; an option without one here fails the test.
const std::map<std::string, juce::String> validValues = {
    { "--distance", "1.5km" },
    { "--temperature", "68F" },
    { "--humidity", "40" },
    { "--distance-att", "6" },
    { "--dry-wet", "50" },
    { "--gain", "-3" },
    { "--design", "precise" },
    { "--altitude", "1600m" },
    { "--travel", "delay" },
    { "--ground", "grass" },
    { "--source-height", "1.8m" },
    { "--listener-height", "5ft" },
    { "--distance-to", "2km" },
    { "--path", "0s:500m,4s:20m" },
    { "--pass-by", "90km/h,15m" },
    { "--preset", "London (Spring)" },
    { "--out-dir", "far" },
    { "--distances", "30m" },
    { "--format", "flac" },
    { "--jobs", "2" },
    { "--bits", "16" },
    { "--block", "256" },
    { "--plugin", "Farsound.lv2" },
    { "--snapshot", "window.png" },
    { "--diagnostics", "tables.txt" },
};

// The heading line (.B, .BI, .BR after .TP) of the manual page's entry for the option, or an
// empty string.
juce::String manualHeading (const juce::StringArray& page, const juce::String& option)
{
    for (int i = 1; i < page.size(); ++i)
        if (page[i - 1] == ".TP" && juce::StringArray::fromTokens (page[i], false).contains (option.replace ("-", "\\-")))
            return page[i];
    return {};
}
} // namespace

TEST (RendererOptions, EveryOptionIsReadAndListedInHelpAndManual)
{
    const auto help = farsound::testing::runRenderer ({ "--help" });
    ASSERT_EQ (help.exitCode, 0) << help.output;
    const auto manual = juce::StringArray::fromLines (juce::File (FARSOUND_MAN_PAGE).loadFileAsString());
    // The fuzzer's dictionary: its entries' values, as in name="--gain".
    juce::StringArray dictionary;
    for (const auto& line : juce::StringArray::fromLines (juce::File (FARSOUND_ARGUMENTS_DICTIONARY).loadFileAsString()))
        if (! line.startsWith ("#") && line.containsChar ('"'))
            dictionary.add (line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false));
    ASSERT_FALSE (dictionary.isEmpty());

    for (const auto& row : farsound::render::optionTable())
    {
        const juce::String name (row.name), alias (row.alias);
        juce::StringArray spellings { name };
        if (alias.isNotEmpty())
            spellings.add (alias);

        // Both spellings of a value: --option VALUE and --option=VALUE.
        std::vector<juce::StringArray> commandLines;
        if (row.takesValue())
        {
            const auto value = validValues.find (row.name);
            ASSERT_NE (value, validValues.end()) << name << " has no valid value in this test";
            commandLines = { { name, value->second }, { name + "=" + value->second } };
        }
        else
            for (const auto& spelling : spellings)
                commandLines.push_back ({ spelling });
        for (const auto& options : commandLines)
        {
            juce::StringArray args { "in.wav", "out.wav" };
            args.addArray (options);
            const auto parsed = farsound::render::parseArguments (args, juce::File ("/tmp"));
            EXPECT_TRUE (parsed.options.has_value()) << args.joinIntoString (" ") << ": " << parsed.error;
        }

        const auto listed = (alias.isNotEmpty() ? alias + ", " : juce::String()) + name
                            + (row.takesValue() ? " " + juce::String (row.valueName) : "");
        EXPECT_TRUE (help.output.contains ("\n  " + listed + " ")) << listed << " is not in --help";
        EXPECT_TRUE (help.output.contains (juce::StringArray::fromLines (row.help)[0])) << name;

        for (const auto& spelling : spellings)
            EXPECT_TRUE (dictionary.contains (spelling)) << spelling << " is not in fuzz/dictionaries/arguments.dict";

        const auto heading = manualHeading (manual, name);
        EXPECT_TRUE (heading.isNotEmpty()) << name << " is not in the manual page";
        EXPECT_TRUE (heading.contains (row.valueName)) << heading;
        if (alias.isNotEmpty())
            EXPECT_TRUE (heading.contains (alias.replace ("-", "\\-"))) << heading;
    }
}
