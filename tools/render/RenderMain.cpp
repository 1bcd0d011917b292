// farsound-render: renders an audio file through the built Farsound.vst3, hosted as a DAW
// hosts it. Exit codes: 0 done, 1 failure, 2 usage error.

#include "processor/PluginProcessor.h"
#include "HostedPlugin.h"
#include "Renderer.h"
#include "dsp/ParameterScales.h"
#include "EditorSnapshot.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
using namespace farsound::render;

juce::String peakText (float peak)
{
    return peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels ((double) peak, -1000.0), 1) + " dBFS" : "-inf dBFS";
}

void drawProgress (double fraction)
{
    const int width = 40, filled = juce::roundToInt (fraction * width);
    std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.') << "] "
              << juce::roundToInt (fraction * 100.0) << "%" << std::flush;
}

// Writes the plug-in's window with the rendered settings, from the plug-in's own editor class.
bool writeSnapshot (const RenderOptions& options, const RenderSummary& summary)
{
    FarsoundAudioProcessor processor;
    const auto& p = options.parameters;
    const std::pair<const char*, std::optional<float>> values[] = {
        { farsound::ids::distance, p.distanceTo.has_value() ? p.distanceTo : p.distance },
        { farsound::ids::temperature, p.temperature }, { farsound::ids::humidity, p.humidity },
        { farsound::ids::distanceAtt, p.distanceAtt }, { farsound::ids::dryWet, p.dryWet }, { farsound::ids::gain, p.gain },
        { farsound::ids::design, p.design },
    };
    for (const auto& [id, value] : values)
        if (value.has_value())
            processor.apvts.getParameter (id)->setValueNotifyingHost (*value);
    processor.leftPeak = summary.lastLeftPeak;
    processor.rightPeak = summary.channels > 1 ? summary.lastRightPeak : 0.0f;
    return farsound::writeEditorPng (processor, options.snapshot);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseArguments (args, juce::File::getCurrentWorkingDirectory());
    if (! parsed.options.has_value())
    {
        std::cerr << "farsound-render: " << parsed.error << "\n\n" << usageText();
        return 2;
    }
    const auto& options = *parsed.options;
    if (options.help)
    {
        std::cout << usageText() << "plug-in search order (without --plugin):\n";
        for (const auto& place : farsound::hosting::bundleSearchPlaces())
            std::cout << "  " << place.getFullPathName() << "\n";
        return 0;
    }
    if (options.listPresets)
    {
        std::cout << presetListText();
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const bool showProgress = ! options.quiet && isatty (fileno (stderr)) != 0;
    const auto result = renderFile (options, showProgress ? std::function<void (double)> (drawProgress) : nullptr);
    if (showProgress)
        std::cerr << "\r" << std::string (50, ' ') << "\r" << std::flush;

    if (! result.ok)
    {
        std::cerr << "farsound-render: " << result.error << "\n";
        return 1;
    }

    const auto& s = result.summary;
    if (s.clipped)
        std::cerr << "farsound-render: warning: the output clipped (peak " << peakText (s.outputPeak)
                  << "); use --bits 32 with a .wav output, or lower --gain\n";

    if (options.snapshot != juce::File() && ! writeSnapshot (options, s))
    {
        std::cerr << "farsound-render: cannot write " << options.snapshot.getFullPathName() << "\n";
        return 1;
    }

    if (! options.quiet)
        std::cout << options.input.getFileName() << " -> " << options.output.getFullPathName() << ": "
                  << juce::String (s.seconds, 2) << " s, " << juce::String (s.sampleRate, 0) << " Hz, "
                  << (s.channels == 1 ? "mono" : "stereo") << ", peak in " << peakText (s.inputPeak) << ", out "
                  << peakText (s.outputPeak) << ", " << juce::String (s.speed, 1) << "x real time\n";
    return 0;
}
