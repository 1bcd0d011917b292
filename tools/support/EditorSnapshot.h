#pragma once

#include "dsp/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace farsound
{
// What the window shows: every parameter's normalised value and the meters' last peaks.
struct WindowSettings
{
    ParameterValues values = defaultValues();
    float leftPeak = 0.0f, rightPeak = 0.0f;
};

// Renders the plug-in's own editor offscreen (no window, no X server needed) on an in-process
// copy of the plug-in with these settings, after one timer tick so the meters show the peaks.
// Message thread only.
juce::Image renderEditorImage (const WindowSettings& settings);

// Writes that picture as a PNG; false when the file cannot be written.
bool writeEditorPng (const WindowSettings& settings, const juce::File& file);
} // namespace farsound
