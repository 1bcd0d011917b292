#pragma once

#include "SourcePath.h"
#include "dsp/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace farsound::render
{
// Normalised parameter values set on the command line, one per row of the parameter table;
// unset ones keep the plug-in's defaults.
struct ParameterSettings
{
    std::array<std::optional<float>, numParameters> values;
    std::optional<float> distanceTo; // moving source: distance at the end of the file

    std::optional<float>& operator[] (Parameter p) { return values[(size_t) p]; }
    const std::optional<float>& operator[] (Parameter p) const { return values[(size_t) p]; }

    // Every parameter's value: the one set, else the table's default.
    ParameterValues withDefaults() const
    {
        auto all = defaultValues();
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = values[i].value_or (all[i]);
        return all;
    }
};

struct RenderOptions
{
    juce::StringArray inputs;        // as given; "-" is standard input
    juce::String output;             // as given; "-" is standard output; empty with --out-dir
    juce::File outDir;               // batch: outputs go here, named after their inputs
    std::vector<float> distances;    // --distances: every input at each of these normalised distances
    std::vector<float> path;         // --path: normalised distances the source moves through
    std::vector<double> pathSeconds; // their times, when the points have times; else empty
    std::optional<PassBy> passBy;    // --pass-by
    juce::String format;             // wav, aiff or flac; empty: the input's (batch) or the output's
    int jobs = 0;                    // files rendered at once; 0 = one per core
    bool overwrite = false;
    bool travelTime = false;
    bool verbose = false;
    ParameterSettings parameters;
    int bits = 0; // 16, 24 or 32; 0 = the format's default
    int blockSize = 512;
    juce::File plugin;      // empty = default bundle
    juce::File snapshot;    // empty = none
    juce::File diagnostics; // the plug-in's diagnostic tables; empty = discarded
    bool quiet = false;
    bool listPresets = false;
    bool help = false;
    bool version = false;
    bool dryRun = false; // describe every job, render none
    juce::File workingDirectory;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error; // a usage error
};

ParseResult parseArguments (const juce::StringArray& args, const juce::File& workingDirectory);

// The command line as main receives it (argv[0] is the program): every argument must be UTF-8
// text, otherwise it is a usage error; then parseArguments.
ParseResult parseCommandLine (int argc, const char* const* argv, const juce::File& workingDirectory);

juce::String usageText();
juce::String presetListText();
} // namespace farsound::render
