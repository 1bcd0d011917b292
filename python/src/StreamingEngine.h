#pragma once

#include "EngineStream.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>

// farsound.Engine: a stream of blocks through one engine, its settings changed between blocks.
// Every member: any Python thread, holding the GIL. Calls on one engine take turns (its lock);
// separate engines run side by side, the GIL released while they process.
namespace farsound::python
{
namespace py = pybind11;

class StreamingEngine
{
public:
    static constexpr long long largestBlock = 1 << 24;

    // Refuses a bad rate, channel count (1 or 2) or block limit, naming it.
    StreamingEngine (const py::handle& sampleRate, const py::handle& channels, const py::handle& maxBlock);

    // The render() settings but motion, on top of those set before; before the first block the
    // stream starts at them, after it the controls glide to them. All or nothing.
    void set (const py::kwargs& kwargs);
    // The next block through the engine, as a new array of its dtype and dimensions.
    py::array process (const py::handle& block);
    // The travel time over the present distance, 0 while travel is off.
    double tailSeconds();

    double sampleRate() const noexcept { return rate; }
    int channels() const noexcept { return numChannels; }
    long long maxBlock() const noexcept { return blockLimit; }

private:
    double rate = 0.0;
    int numChannels = 0;
    long long blockLimit = 0;
    bool started = false;
    std::mutex lock; // one block or setting at a time, from whichever Python thread
    std::unique_ptr<EngineStream> stream;
};
} // namespace farsound::python
