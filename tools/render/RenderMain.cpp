// farsound-render: renders audio files through the built Farsound plug-in, hosted as a DAW
// hosts it. Exit codes: 0 done, 1 failure (of any file), 2 usage error.

#include "Batch.h"
#include "DiagnosticsRedirect.h"
#include "PartialFiles.h"
#include "EditorSnapshot.h"
#include "HostedPlugin.h"
#include "InputReader.h"
#include "JobDescription.h"
#include "PassByPlacement.h"
#include "StandardStreams.h"
#include "dsp/ParameterScales.h"

#include <iostream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace
{
using namespace farsound::render;

juce::String peakText (float peak)
{
    return peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels ((double) peak, -1000.0), 1) + " dBFS" : "-inf dBFS";
}

// One bar for the whole batch on standard error: files done, audio done, speed.
void drawProgress (const BatchProgress& progress, int files, double totalSeconds, double elapsed)
{
    const double done = (double) progress.outputMicroseconds.load() / 1.0e6;
    const double fraction = totalSeconds > 0.0 ? juce::jlimit (0.0, 1.0, done / totalSeconds) : 0.0;
    // A stream's length is known only at its end.
    const auto figures = juce::String (progress.filesDone.load()) + "/" + juce::String (files) + " files, " + juce::String (done, 1)
                         + (totalSeconds > 0.0 ? " of " + juce::String (totalSeconds, 1) : juce::String()) + " s, "
                         + juce::String (juce::roundToInt (elapsed > 0.0 ? done / elapsed : 0.0)) + "x real time";
    // The bar takes what the terminal's width leaves; the line never wraps.
    const int columns = messagesColumns();
    const int width = juce::jlimit (0, 30, columns - 1 - 4 - figures.length());
    const int filled = juce::roundToInt (fraction * width);
    juce::String line = width >= 5 && totalSeconds > 0.0 ? "[" + juce::String::repeatedString ("#", filled)
                                                               + juce::String::repeatedString (".", width - filled) + "] " + figures
                                                         : figures;
    line = line.substring (0, columns - 1);
    messagesOut() << "\r" << line << juce::String::repeatedString (" ", juce::jmax (0, columns - 1 - line.length())) << std::flush;
}

// Writes the plug-in's window with the rendered settings, from the plug-in's own editor class.
bool writeSnapshot (const RenderOptions& options, const RenderJob& job, const RenderSummary& summary)
{
    // A moving source where it starts: the distance at the first sample.
    auto values = job.parameters;
    if (summary.startDistance.has_value())
        values[farsound::Parameter::distance] = *summary.startDistance;
    farsound::WindowSettings window;
    window.values = values.withDefaults();
    window.leftPeak = summary.lastLeftPeak;
    window.rightPeak = summary.channels > 1 ? summary.lastRightPeak : 0.0f;
    return farsound::writeEditorPng (window, options.snapshot);
}

// --dry-run: what each job would render, read from its input; nothing is written. Returns the
// exit status: 1 when an input cannot be read or its output cannot be written.
int describeJobs (const std::vector<RenderJob>& jobs, const RenderOptions& options, std::ostream& out)
{
    int failed = 0;
    juce::StringArray failures; // one line for an input that fails at every rung of a ladder
    for (const auto& planned : jobs)
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::String warning, partial;
        auto job = planned; // the pass-by placed at its cue marker
        auto error = checkJob (job);
        if (error.isEmpty() && job.input != juce::File())
            error = openInput (job.input, nullptr, false, reader, &warning);
        if (error.isEmpty() && reader != nullptr)
            error = checkOutput (job, options, reader->sampleRate);
        if (error.isEmpty() && reader != nullptr)
            error = placePassBy (job, *reader);
        if (error.isEmpty())
            error = checkTravelSpeed (job, reader != nullptr ? reader->sampleRate : 48000.0,
                                      reader != nullptr ? std::optional<juce::int64> (reader->lengthInSamples) : std::nullopt);
        if (error.isEmpty() && reader != nullptr)
            partial = partialPassByWarning (job, reader->sampleRate, reader->lengthInSamples);
        if (error.isNotEmpty())
        {
            const auto line = (jobs.size() > 1 ? job.inputName + ": " : juce::String()) + error;
            if (! failures.contains (line))
                messagesOut() << "farsound-render: " << line << "\n";
            failures.addIfNotAlreadyThere (line);
            ++failed;
            continue;
        }
        const auto facts = reader != nullptr ? std::optional<InputFacts> (factsOf (*reader, true)) : std::nullopt;
        out << describeJob (job, options, facts.has_value() ? &*facts : nullptr);
        for (const auto& note : { warning, partial })
            if (note.isNotEmpty())
                out << "  warning: " << note << "\n";
        if (options.outDir != juce::File() && job.output.exists() && ! options.overwrite)
            out << "  (it exists: skipped unless --overwrite)\n";
    }
    return failed > 0 ? 1 : 0;
}

juce::String fileLine (const RenderJob& job, const RenderSummary& s)
{
    return job.inputName + " -> " + job.outputName + ": " + juce::String (s.seconds, 2) + " s, " + juce::String (s.sampleRate, 0) + " Hz, "
           + (s.channels == 1 ? "mono" : "stereo") + ", peak in " + peakText (s.inputPeak) + ", out " + peakText (s.outputPeak) + ", "
           + juce::String (s.speed, 1) + "x real time";
}

// --help, --list-presets and --version: what they print, or nothing for a render.
std::optional<juce::String> informationAskedFor (const RenderOptions& options)
{
    if (options.help)
    {
        juce::String text = usageText() + "plug-in search order (without --plugin):\n";
        for (const auto& place : farsound::hosting::bundleSearchPlaces())
            text << "  " << place.getFullPathName() << "\n";
        return text;
    }
    if (options.listPresets)
        return presetListText();
    if (options.version)
        return juce::String ("farsound-render ") + FARSOUND_VERSION + "\n";
    return std::nullopt;
}

struct Tally
{
    int rendered = 0, failed = 0, skipped = 0, warnings = 0;
    double audioSeconds = 0.0;
};

// Each job's outcome: skipped, failed with its reason, or rendered with its warnings and, as
// asked, its description and summary line.
Tally reportOutcomes (const std::vector<RenderJob>& jobs, const std::vector<JobOutcome>& outcomes, const RenderOptions& options,
                      bool summarise, std::ostream& messages)
{
    Tally t;
    juce::StringArray failures; // one line for an input that fails at every rung of a ladder
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        const auto& job = jobs[i];
        const auto& outcome = outcomes[i];
        const auto& s = outcome.result.summary;
        switch (outcome.state)
        {
            case JobOutcome::State::skipped:
                ++t.skipped;
                messagesOut() << "farsound-render: skipped " << job.outputName << ": it exists (--overwrite replaces it)\n";
                continue;
            case JobOutcome::State::failed:
            {
                ++t.failed;
                const auto line = (jobs.size() > 1 ? job.inputName + ": " : juce::String()) + outcome.result.error;
                if (! failures.contains (line))
                    messagesOut() << "farsound-render: " << line << "\n";
                failures.addIfNotAlreadyThere (line);
                continue;
            }
            case JobOutcome::State::rendered:
                break;
        }
        ++t.rendered;
        t.audioSeconds += s.seconds;
        for (const auto& warning : outcome.result.warnings)
            messagesOut() << "farsound-render: warning: " << warning << "\n";
        t.warnings += outcome.result.warnings.size();
        if (s.clipped)
            messagesOut() << "farsound-render: warning: the output clipped (peak " << peakText (s.outputPeak) << " in " << job.outputName
                          << "); use --bits 32 with a .wav output, or lower --gain\n";
        if (summarise && options.verbose)
        {
            auto described = job;
            if (described.passBy.has_value() && s.closestHeardSeconds.has_value())
                described.passBy->heardAtSeconds = s.closestHeardSeconds;
            messages << describeJob (described, options, &s.input);
        }
        if (summarise && (options.verbose || jobs.size() == 1))
            messages << fileLine (job, s) << "\n";
    }
    return t;
}

// Said once: which outputs could not keep their inputs' production metadata.
void reportDroppedMetadata (const std::vector<RenderJob>& jobs, const std::vector<JobOutcome>& outcomes)
{
    std::vector<size_t> dropped;
    for (size_t i = 0; i < jobs.size(); ++i)
        if (outcomes[i].state == JobOutcome::State::rendered && outcomes[i].result.droppedMetadata.isNotEmpty())
            dropped.push_back (i);
    if (dropped.size() == 1)
        messagesOut() << "farsound-render: note: " << jobs[dropped[0]].outputName << " cannot hold "
                      << outcomes[dropped[0]].result.droppedMetadata << " of " << jobs[dropped[0]].inputName
                      << "; they were dropped (a WAV output keeps them)\n";
    else if (dropped.size() > 1)
        messagesOut()
            << "farsound-render: note: " << (int) dropped.size()
            << " AIFF or FLAC outputs cannot hold their inputs' bext chunks, cue markers and iXML chunks; they were dropped (a WAV output "
               "keeps them)\n";
}

// The batch's one line: files rendered, audio, time, speed and what did not go well.
juce::String batchLine (const Tally& t, int files, double elapsed, int threads)
{
    juce::String line;
    line << "rendered " << t.rendered << " of " << files << " files";
    // A speed only for what was rendered.
    if (t.rendered > 0)
        line << ", " << juce::String (t.audioSeconds, 1) << " s of audio in " << juce::String (elapsed, 1) << " s ("
             << juce::String (juce::roundToInt (elapsed > 0.0 ? t.audioSeconds / elapsed : 0.0)) << "x real time, " << threads
             << (threads == 1 ? " job" : " jobs") << ")";
    if (t.failed > 0)
        line << ", " << t.failed << " failed";
    if (t.skipped > 0)
        line << ", " << t.skipped << " skipped";
    if (t.warnings > 0)
        line << ", " << t.warnings << (t.warnings == 1 ? " warning" : " warnings");
    return line;
}

// One instance of the plug-in per thread, loaded here on the main thread. Collected tables come
// in the order of the jobs, so those render one at a time. An error, or nothing.
juce::String loadForJobs (const RenderOptions& options, const std::vector<RenderJob>& jobs, bool collectDiagnostics,
                          std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances)
{
    const auto found = options.plugin != juce::File() ? farsound::hosting::FoundBundle { options.plugin, {} }
                                                      : farsound::hosting::findBundle (farsound::hosting::bundleSearchPlaces());
    if (found.bundle == juce::File())
        return found.error;
    const int threads = collectDiagnostics
                            ? 1
                            : juce::jlimit (1, juce::jmax (1, (int) jobs.size()),
                                            options.jobs > 0 ? options.jobs : (int) std::max (1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i)
    {
        auto loaded = farsound::hosting::loadPlugin (found.bundle, 48000.0, options.blockSize, 2);
        if (loaded.instance == nullptr)
            return loaded.error;
        // Offline, the plug-in waits for its table writer instead of dropping tables.
        loaded.instance->setNonRealtime (collectDiagnostics);
        instances.push_back (std::move (loaded.instance));
    }
    return {};
}

// The jobs rendered, with a progress line on the terminal unless --quiet.
std::vector<JobOutcome> runWithProgress (const std::vector<RenderJob>& jobs, const RenderOptions& options,
                                         std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances,
                                         std::unique_ptr<juce::InputStream>& standardInput, const std::function<double()>& elapsed)
{
    BatchProgress progress;
    const bool showProgress = ! options.quiet && messagesOnTerminal();
    std::vector<std::string> names;
    for (const auto& job : jobs)
        names.push_back ((job.output == juce::File() ? juce::String ("standard output") : job.outputName).toStdString());
    noteOutputsOnInterrupt (std::move (names), messagesDescriptor(), showProgress);
    const double totalSeconds = showProgress ? totalInputSeconds (jobs) : 0.0;
    const auto outcomes = runJobs (jobs, options, instances, &standardInput, progress, [&] {
        if (showProgress)
            drawProgress (progress, (int) jobs.size(), totalSeconds, elapsed());
    });
    if (showProgress)
        messagesOut() << "\r" << std::string ((size_t) juce::jmax (0, messagesColumns() - 1), ' ') << "\r" << std::flush;
    return outcomes;
}
} // namespace

int main (int argc, char** argv)
{
    const auto parsed = parseCommandLine (argc, argv, juce::File::getCurrentWorkingDirectory());
    if (! parsed.options.has_value())
    {
        messagesOut() << "farsound-render: " << parsed.error << " (see --help)\n";
        return 2;
    }
    const auto& options = *parsed.options;
    if (const auto information = informationAskedFor (options))
    {
        std::cout << *information;
        return 0;
    }

    // With the audio going to standard output, everything else goes to standard error, and
    // the summary only when asked for.
    const bool toStandardOutput = options.output == "-";
    if (toStandardOutput && ! options.dryRun && isatty (STDOUT_FILENO) != 0)
    {
        messagesOut() << "farsound-render: standard output is a terminal; send the WAV stream to a pipe or a file (see --help)\n";
        return 2;
    }
    auto& messages = toStandardOutput ? messagesOut() : std::cout;

    // The plug-in's diagnostic tables go to --diagnostics or nowhere; messages stay on the
    // terminal. Declared before the instances: they write their last tables as they go.
    DiagnosticsRedirect diagnostics;
    if (const auto error = diagnostics.redirect (options.diagnostics); error.isNotEmpty())
    {
        messagesOut() << "farsound-render: " << error << "\n";
        return 1;
    }
    const bool collectDiagnostics = options.diagnostics != juce::File();
    const bool summarise = ! options.quiet && (! toStandardOutput || options.verbose);

    removePartialFilesOnInterrupt();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto jobs = planJobs (options);
    if (auto collision = findRepeatedArgument (options); collision.isNotEmpty() || (collision = findOutputCollision (jobs)).isNotEmpty())
    {
        messagesOut() << "farsound-render: " << collision << " (see --help)\n";
        return 2;
    }
    if (options.dryRun)
        return describeJobs (jobs, options, messages);
    if (options.outDir != juce::File() && ! options.outDir.createDirectory())
    {
        messagesOut() << "farsound-render: cannot create " << options.outDir.getFullPathName() << "\n";
        return 1;
    }
    std::unique_ptr<juce::InputStream> standardInput;
    if (options.inputs.contains ("-"))
        standardInput = std::make_unique<StandardInputStream>();

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    if (const auto error = loadForJobs (options, jobs, collectDiagnostics, instances); error.isNotEmpty())
    {
        messagesOut() << "farsound-render: " << error << "\n";
        return 1;
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto elapsed = [&] { return (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0; };
    const auto outcomes = runWithProgress (jobs, options, instances, standardInput, elapsed);

    const auto tally = reportOutcomes (jobs, outcomes, options, summarise, messages);
    reportDroppedMetadata (jobs, outcomes);

    if (options.snapshot != juce::File() && jobs.size() == 1 && tally.rendered == 1
        && ! writeSnapshot (options, jobs.front(), outcomes.front().result.summary))
    {
        messagesOut() << "farsound-render: cannot write " << options.snapshot.getFullPathName() << "\n";
        return 1;
    }

    if (summarise && jobs.size() > 1)
        messages << batchLine (tally, (int) jobs.size(), elapsed(), (int) instances.size()) << "\n";
    return tally.failed > 0 ? 1 : 0;
}
