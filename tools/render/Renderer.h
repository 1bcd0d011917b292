#pragma once

#include "RenderOptions.h"

namespace farsound::render
{
struct RenderSummary
{
    double seconds = 0.0, sampleRate = 0.0;
    int channels = 0;
    float inputPeak = 0.0f, outputPeak = 0.0f;
    double speed = 0.0; // multiple of real time
    bool clipped = false;
    float lastLeftPeak = 0.0f, lastRightPeak = 0.0f; // the plug-in's peaks of the last block
};

struct RenderResult
{
    bool ok = false;
    juce::String error;
    RenderSummary summary;
};

// Renders options.input through the hosted plug-in into options.output (written to a
// temporary file beside it and renamed when complete). progress, when given, receives 0..1.
RenderResult renderFile (const RenderOptions& options, const std::function<void (double)>& progress);
} // namespace farsound::render
