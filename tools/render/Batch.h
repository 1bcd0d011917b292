#pragma once

#include "Renderer.h"

#include <atomic>
#include <memory>
#include <vector>

namespace farsound::render
{
struct JobOutcome
{
    enum class State
    {
        rendered,
        failed,
        skipped
    };
    State state = State::failed;
    RenderResult result;
};

// How far a batch has got, readable while it runs.
struct BatchProgress
{
    std::atomic<int> filesDone { 0 };
    std::atomic<juce::int64> outputMicroseconds { 0 }; // audio written, over all files
};

// Renders the jobs on as many threads as there are instances, each thread with its own
// instance; in a batch (--out-dir) a job whose output exists is skipped unless overwrite is set. Returns when all are
// done, calling tick (on the calling thread) every 25 ms meanwhile.
std::vector<JobOutcome> runJobs (const std::vector<RenderJob>& jobs, const RenderOptions& options,
                                 std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances,
                                 std::unique_ptr<juce::InputStream>* standardInput, BatchProgress& progress,
                                 const std::function<void()>& tick);

// The inputs' total length in seconds (those that can be read), for the progress bar.
double totalInputSeconds (const std::vector<RenderJob>& jobs);
} // namespace farsound::render
