#pragma once

#include "dsp/Engine.h"
#include "dsp/TravelMemory.h"

#include <vector>

// The engine driven as the plug-in drives it inside a host: prepared with the values, settled by
// one silent block and prepared again (as the renderer settles a plug-in), then every block
// given the values (setTargets) in real-time mode under flushed denormals. Owned by one thread
// at a time; no Python here.
namespace farsound::python
{
class EngineStream
{
public:
    // The block the renderer hands a plug-in, which the settling block has too.
    static constexpr int hostBlock = 512;

    EngineStream (double sampleRate, int channels, const ParameterValues& values);

    // Starts afresh at these values, without a glide (before the first block).
    void restart (const ParameterValues& values);
    // The values the next blocks glide to.
    void setValues (const ParameterValues& values);
    const ParameterValues& values() const noexcept { return current; }
    // Processes numSamples of every channel in place, as one block.
    void process (float* const* channels, int numSamples);

    double sampleRate() const noexcept { return rate; }
    int channels() const noexcept { return numChannels; }

private:
    double rate;
    int numChannels;
    ParameterValues current {};
    TravelMemory memory { [this] { return chosenTravel (current) != Travel::off; } };
    Engine engine;
    std::vector<float> silence;
};
} // namespace farsound::python
