#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FarsoundAudioProcessor;

namespace farsound
{
// Renders the processor's own editor offscreen (no window, no X server needed), after one
// timer tick so the meters show the processor's last peaks. Message thread only.
juce::Image renderEditorImage (FarsoundAudioProcessor& processor);

// Writes that picture as a PNG; false when the file cannot be written.
bool writeEditorPng (FarsoundAudioProcessor& processor, const juce::File& file);
} // namespace farsound
