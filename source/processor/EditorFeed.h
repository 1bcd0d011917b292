#pragma once

#include "dsp/Design.h"
#include "dsp/Travel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the editor reads from the plug-in: its parameters, the last block's peaks, the chosen
// design and travel time, and the sample rate. The processor provides it; the editor needs
// nothing else of it.
class EditorFeed
{
public:
    virtual ~EditorFeed() = default;

    virtual juce::AudioProcessorValueTreeState& parameterState() noexcept = 0;
    // The largest absolute output sample of a channel (0 or 1) in the most recent block.
    virtual float lastPeak (int channel) const noexcept = 0;
    virtual farsound::Design chosenDesign() const noexcept = 0;
    virtual farsound::Travel chosenTravel() const noexcept = 0;
    virtual double getCurrentSampleRate() const noexcept = 0;
};
