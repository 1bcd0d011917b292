#pragma once

#include "PluginProcessor.h"

// Placeholder window until the plug-in's own editor exists: the framework's generic
// parameter editor.
class FarsoundAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit FarsoundAudioProcessorEditor (FarsoundAudioProcessor& p) : juce::GenericAudioProcessorEditor (p) {}
};
