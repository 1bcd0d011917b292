#include "Batch.h"

#include "InputReader.h"
#include "PartialFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace farsound::render
{
std::vector<JobOutcome> runJobs (const std::vector<RenderJob>& jobs, const RenderOptions& options,
                                 std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances,
                                 std::unique_ptr<juce::InputStream>* standardInput, BatchProgress& progress,
                                 const std::function<void()>& tick)
{
    std::vector<JobOutcome> outcomes (jobs.size());
    std::atomic<size_t> nextJob { 0 };
    std::atomic<int> running { (int) instances.size() };

    auto work = [&] (juce::AudioPluginInstance& plugin) {
        for (size_t i = nextJob++; i < jobs.size(); i = nextJob++)
        {
            const auto& job = jobs[i];
            auto& outcome = outcomes[i];
            // In a batch, existing outputs stay unless asked; a single OUTPUT named on the
            // command line is replaced, as it always was. An output that is its own input is
            // refused either way (by the render's checks), not skipped.
            if (options.outDir != juce::File() && job.output.exists() && ! options.overwrite && checkJob (job).isEmpty())
                outcome.state = JobOutcome::State::skipped;
            else
            {
                double rate = 0.0;
                outcome.result = renderJob (job, options, plugin, standardInput, [&] (juce::int64 samples) {
                    if (rate <= 0.0)
                        rate = plugin.getSampleRate();
                    progress.outputMicroseconds += (juce::int64) ((double) samples * 1.0e6 / rate);
                });
                outcome.state = outcome.result.ok ? JobOutcome::State::rendered : JobOutcome::State::failed;
                if (outcome.result.ok)
                    outputFinished (i);
            }
            ++progress.filesDone;
        }
        --running;
    };

    std::vector<std::thread> threads;
    for (auto& instance : instances)
        threads.emplace_back (work, std::ref (*instance));
    // The hosting takes the message manager's lock for some calls (layouts, preparing), so
    // this thread keeps dispatching messages while it waits.
    while (running > 0)
    {
        if (tick)
            tick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (25);
    }
    for (auto& t : threads)
        t.join();
    return outcomes;
}

double totalInputSeconds (const std::vector<RenderJob>& jobs)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    double seconds = 0.0;
    for (const auto& job : jobs)
        if (job.input != juce::File())
            if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (job.input) };
                reader != nullptr && reader->sampleRate > 0.0)
            {
                if (const auto content = job.input.createInputStream())
                    fitLengthToContent (*reader, *content, {});
                seconds += (double) reader->lengthInSamples / reader->sampleRate;
            }
    return seconds;
}
} // namespace farsound::render
