#pragma once

#include "TestValues.h"
#include "dsp/Engine.h"

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

// The engine as a front end holds it, for the JUCE-free tests: its parameter values (set by ID
// as a host would, normalised), the travel delay's memory, and blocks of audio by channel.
namespace testing_support
{
// Channels of equal length, processed in place.
class AudioBlock
{
public:
    AudioBlock (int channels, int samples, float value = 0.0f) : data ((size_t) channels, std::vector<float> ((size_t) samples, value)) {}
    int getNumChannels() const noexcept { return (int) data.size(); }
    int getNumSamples() const noexcept { return data.empty() ? 0 : (int) data[0].size(); }
    float getSample (int channel, int i) const { return data[(size_t) channel][(size_t) i]; }
    void setSample (int channel, int i, float v) { data[(size_t) channel][(size_t) i] = v; }
    std::vector<float>& channel (int c) { return data[(size_t) c]; }

private:
    std::vector<std::vector<float>> data;
};

struct EngineRig
{
    farsound::ParameterValues values = farsound::defaultValues();
    farsound::TravelMemory memory { [this] { return farsound::chosenTravel (values) != farsound::Travel::off; } };
    std::unique_ptr<farsound::Engine> engine = std::make_unique<farsound::Engine>();
    int channels = 2;

    EngineRig() = default;
    EngineRig (const EngineRig&) = delete;

    // A parameter by its saved-state ID, normalised (a choice's index spread over 0..1).
    void set (const char* id, float value)
    {
        values[(size_t) (farsound::findParameterRow (id) - farsound::parameterRows().data())] = value;
    }
    float get (const char* id) const { return values[(size_t) (farsound::findParameterRow (id) - farsound::parameterRows().data())]; }

    void prepare (double rate, int numChannels = 2)
    {
        channels = numChannels;
        engine->prepare (rate, channels, values, &memory);
    }

    // The values as targets, then the block through the engine (its first `channels` channels).
    void process (AudioBlock& block)
    {
        engine->setTargets (values);
        float* pointers[farsound::Engine::maxChannels] {};
        for (int c = 0; c < std::min (channels, block.getNumChannels()); ++c)
            pointers[c] = block.channel (c).data();
        engine->process (pointers, std::min (channels, block.getNumChannels()), block.getNumSamples());
    }
};

inline void setParam (EngineRig& rig, const char* id, float value) { rig.set (id, value); }
inline void process (EngineRig& rig, AudioBlock& block) { rig.process (block); }
inline AudioBlock constantBlock (int channels, int samples, float value) { return AudioBlock (channels, samples, value); }
} // namespace testing_support
