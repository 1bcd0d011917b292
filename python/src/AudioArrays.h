#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/numpy.h>

#include <vector>

// NumPy audio in and out: float32 or float64, (frames,) or (frames, channels), mono or stereo,
// every sample finite; the engine's channels back in the input's dtype and dimensions. Any
// Python thread, holding the GIL.
namespace farsound::python
{
namespace py = pybind11;

// given's samples as channels; wantedChannels (when not 0) is the only channel count taken. name
// is the argument's, for the errors (TypeError or ArgumentError).
std::vector<std::vector<float>> channelsOf (const py::handle& given, const char* name, int wantedChannels = 0);

// The channels' first frames as an array of like's dtype and dimensions.
py::array arrayOf (const std::vector<std::vector<float>>& channels, long long frames, const py::array& like);
} // namespace farsound::python
