#include "EngineStream.h"

#include "NoDenormals.h"

namespace farsound::python
{
EngineStream::EngineStream (double sampleRate, int channels, const ParameterValues& values)
    : rate (sampleRate), numChannels (channels), silence ((size_t) (hostBlock * Engine::maxChannels), 0.0f)
{
    restart (values);
}

void EngineStream::restart (const ParameterValues& values)
{
    current = values;
    engine.prepare (rate, numChannels, current, &memory);
    std::fill (silence.begin(), silence.end(), 0.0f);
    float* quiet[Engine::maxChannels] = { silence.data(), silence.data() + hostBlock };
    process (quiet, hostBlock);
    engine.release();
    memory.release();
    engine.prepare (rate, numChannels, current, &memory);
}

void EngineStream::setValues (const ParameterValues& values)
{
    current = values;
    // A delay switched on is made here, where the plug-in's timer would make it.
    memory.service();
}

void EngineStream::process (float* const* channels, int numSamples)
{
    const NoDenormals noDenormals;
    engine.setTargets (current);
    engine.setOffline (false);
    engine.process (channels, numChannels, numSamples);
}
} // namespace farsound::python
