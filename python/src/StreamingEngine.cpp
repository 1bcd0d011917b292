#include "StreamingEngine.h"

#include "ArgumentError.h"
#include "AudioArrays.h"
#include "PythonArguments.h"

namespace farsound::python
{
StreamingEngine::StreamingEngine (const py::handle& sampleRate, const py::handle& channels, const py::handle& maxBlock)
{
    rate = checkedRate (sampleRate);
    const auto givenChannels = wholeNumber (channels);
    if (! givenChannels.has_value() || (*givenChannels != 1 && *givenChannels != 2))
        throw ArgumentError ("channels", reprOf (channels) + " is not 1 or 2");
    const auto givenBlock = wholeNumber (maxBlock);
    if (! givenBlock.has_value() || *givenBlock < 1 || *givenBlock > largestBlock)
        throw ArgumentError ("max_block", reprOf (maxBlock) + " is not a whole number from 1 to " + std::to_string (largestBlock));
    numChannels = (int) *givenChannels;
    blockLimit = *givenBlock;
    py::gil_scoped_release released;
    stream = std::make_unique<EngineStream> (rate, numChannels, defaultValues());
}

void StreamingEngine::set (const py::kwargs& kwargs)
{
    const auto settings = readSettings (kwargs, false, "set()");
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> hold (lock);
    const auto values = valuesOf (settings, stream->values());
    if (started)
        stream->setValues (values);
    else
        stream->restart (values);
}

py::array StreamingEngine::process (const py::handle& block)
{
    auto samples = channelsOf (block, "block", numChannels);
    const long long frames = (long long) samples[0].size();
    if (frames > blockLimit)
        throw ArgumentError ("block", std::to_string (frames) + " frames, more than max_block (" + std::to_string (blockLimit) + ")");
    {
        py::gil_scoped_release released;
        const std::lock_guard<std::mutex> hold (lock);
        float* pointers[Engine::maxChannels] {};
        for (int c = 0; c < numChannels; ++c)
            pointers[c] = samples[(size_t) c].data();
        started = true;
        stream->process (pointers, (int) frames);
    }
    return arrayOf (samples, frames, py::reinterpret_borrow<py::array> (block));
}

double StreamingEngine::tailSeconds()
{
    const std::lock_guard<std::mutex> hold (lock);
    const auto& values = stream->values();
    return chosenTravel (values) == Travel::off ? 0.0 : travelSecondsOf (values);
}
} // namespace farsound::python
