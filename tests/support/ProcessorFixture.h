#pragma once

#include "dsp/ParameterScales.h"
#include "processor/PluginProcessor.h"
#include "StreamCapture.h"

#include <cmath>

namespace testing_support
{
inline void setParam (FarsoundAudioProcessor& p, const char* id, float value) { p.apvts.getParameter (id)->setValueNotifyingHost (value); }

// Normalised distance for a distance in metres.
inline float distanceForMetres (double metres) { return (float) farsound::scales::normalisedDistanceForMetres (metres); }

// Gain factor that the processor applies for the default gain value (about -0.0004 dB).
inline double defaultGainFactor() { return farsound::scales::outputGainFactor (farsound::defaultOf (farsound::Parameter::gain)); }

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
    p.processBlock (b, midi);
}

} // namespace testing_support
