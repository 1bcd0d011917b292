/*
 * Gives tests the JUCE plug-in processor under the same helper names the engine rig offers, so one
 * test body can drive either by overload. The ID must name one of the processor's parameters,
 * whose normalised value is set with the host notified.
 */
#pragma once

#include "StreamCapture.h"
#include "TestValues.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace testing_support
{
inline void setParam (FarsoundAudioProcessor& p, const char* id, float value) { p.apvts.getParameter (id)->setValueNotifyingHost (value); }

inline juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
    return b;
}

inline void process (FarsoundAudioProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    // Each block runs with an empty MIDI buffer, and the audio is changed in place.
    p.processBlock (b, midi);
}

} // namespace testing_support
