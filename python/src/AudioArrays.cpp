#include "AudioArrays.h"

#include "ArgumentError.h"
#include "PythonArguments.h"
#include "dsp/Engine.h"

#include <cmath>
#include <sstream>

namespace farsound::python
{
std::vector<std::vector<float>> channelsOf (const py::handle& given, const char* name, int wantedChannels)
{
    if (! py::isinstance<py::array> (given))
        throw py::type_error (std::string (name) + ": expected a numpy.ndarray of float32 or float64, got " + typeName (given));
    auto array = py::reinterpret_borrow<py::array> (given);
    const auto dtype = array.dtype();
    const bool isFloat = dtype.is (py::dtype::of<float>()), isDouble = dtype.is (py::dtype::of<double>());
    if (! isFloat && ! isDouble)
        throw py::type_error (std::string (name) + ": dtype " + py::str (py::handle (dtype)).cast<std::string>()
                              + " is not float32 or float64");
    if (array.ndim() != 1 && array.ndim() != 2)
        throw ArgumentError (name, "shape with " + std::to_string (array.ndim()) + " dimensions; expected (frames,) or (frames, channels)");
    const long long frames = array.shape (0);
    const int channels = array.ndim() == 1 ? 1 : (int) array.shape (1);
    if (channels < 1 || channels > Engine::maxChannels)
        throw ArgumentError (name, std::to_string (channels) + " channels; farsound takes mono or stereo");
    if (wantedChannels != 0 && channels != wantedChannels)
        throw ArgumentError (name, std::to_string (channels) + " channels, but the engine was made for " + std::to_string (wantedChannels));

    std::vector<std::vector<float>> result ((size_t) channels, std::vector<float> ((size_t) frames, 0.0f));
    auto copy = [&] (auto typed) {
        const auto* data = typed.data();
        for (long long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
            {
                const auto sample = data[i * channels + c];
                if (! std::isfinite (sample))
                {
                    std::ostringstream text;
                    text << "sample " << i << " of channel " << c << " is "
                         << (std::isnan (sample) ? "nan"
                             : sample > 0        ? "inf"
                                                 : "-inf")
                         << "; every sample must be finite";
                    throw ArgumentError (name, text.str());
                }
                result[(size_t) c][(size_t) i] = (float) sample;
            }
    };
    if (isFloat)
        copy (py::array_t<float, py::array::c_style>::ensure (array));
    else
        copy (py::array_t<double, py::array::c_style>::ensure (array));
    return result;
}

py::array arrayOf (const std::vector<std::vector<float>>& channels, long long frames, const py::array& like)
{
    const bool isDouble = like.dtype().is (py::dtype::of<double>());
    std::vector<py::ssize_t> shape { (py::ssize_t) frames };
    if (like.ndim() == 2)
        shape.push_back ((py::ssize_t) channels.size());
    auto fill = [&] (auto out) {
        auto* data = out.mutable_data();
        const size_t n = channels.size();
        for (long long i = 0; i < frames; ++i)
            for (size_t c = 0; c < n; ++c)
                data[(size_t) i * n + c] = channels[c][(size_t) i];
        return py::array (out);
    };
    if (isDouble)
        return fill (py::array_t<double> (shape));
    return fill (py::array_t<float> (shape));
}
} // namespace farsound::python
