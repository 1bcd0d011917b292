#pragma once

#include "dsp/ParameterScales.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace testing_support
{
inline void setParam (FarsoundAudioProcessor& p, const char* id, float value)
{
    p.apvts.getParameter (id)->setValueNotifyingHost (value);
}

// Normalised distance for a distance in metres.
inline float distanceForMetres (double metres)
{
    return (float) farsound::scales::normalisedDistanceForMetres (metres);
}

// Gain factor that the processor applies for the default gain value (about -0.0004 dB).
inline double defaultGainFactor()
{
    return farsound::scales::outputGainFactor (farsound::defaults::gain);
}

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

// Captures what is written to std::cerr while it lives.
class CerrCapture
{
public:
    CerrCapture() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf (previous); }
    std::string text() const { return captured.str(); }

    // The diagnostic tables written so far, with the processor's pending ones written first.
    int tables (FarsoundAudioProcessor& p) const
    {
        p.writePendingDiagnostics();
        return tables();
    }

    int tables() const
    {
        const auto t = text();
        int n = 0;
        for (auto pos = t.find ("=== Iterative"); pos != std::string::npos; pos = t.find ("=== Iterative", pos + 1))
            ++n;
        return n;
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
} // namespace testing_support
