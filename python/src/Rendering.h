#pragma once

#include "Settings.h"

#include <vector>

// A whole signal through the engine as the renderer puts a file through the plug-in: blocks of
// EngineStream::hostBlock, a moving source's distance sent on a grid of 64 samples (the value of
// each step's last sample), and with travel time a tail of silence for the longest travel time
// on the path. Any thread; no Python here.
namespace farsound::python
{
// The distance grid and the value sent at each of its points.
constexpr int automationInterval = 64;
float sentDistance (const MotionPath& path, long long at);

struct RenderPlan
{
    ParameterValues values {};
    MotionPath path { {}, 0 };
    long long tail = 0; // samples after the input
};

// The values, the path and the tail for a signal of length samples; throws ArgumentError for a
// source faster than travel time follows.
RenderPlan planRender (const Settings& settings, double sampleRate, long long length);

// Renders channels (each the input's length plus plan.tail, the tail silent) in place.
void renderInPlace (const RenderPlan& plan, double sampleRate, std::vector<std::vector<float>>& channels);
} // namespace farsound::python
