// The Python module: render() for a whole signal and Engine for blocks, over the JUCE-free
// engine. Settings are read by the parameter table's parsers; bad input raises an exception that
// names the argument; the GIL is released while audio is processed.

#include "ArgumentError.h"
#include "AudioArrays.h"
#include "LadderSupport.h"
#include "PythonArguments.h"
#include "Rendering.h"
#include "StreamingEngine.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace py = pybind11;
using namespace farsound;
using namespace farsound::python;

namespace
{
py::array render (const py::handle& audio, const py::handle& sampleRate, const py::kwargs& kwargs)
{
    const double rate = checkedRate (sampleRate);
    const auto settings = readSettings (kwargs, true, "render()");
    auto channels = channelsOf (audio, "audio");
    const long long frames = (long long) channels[0].size();
    if (! settings.metresPerSample.empty() && (long long) settings.metresPerSample.size() != frames)
        throw ArgumentError ("path", "an array of " + std::to_string (settings.metresPerSample.size()) + " distances for "
                                         + std::to_string (frames) + " samples; give one distance per sample");
    const auto plan = planRender (settings, rate, frames);
    for (auto& channel : channels)
        channel.resize ((size_t) (frames + plan.tail), 0.0f);
    {
        py::gil_scoped_release released;
        renderInPlace (plan, rate, channels);
    }
    return arrayOf (channels, frames + plan.tail, py::reinterpret_borrow<py::array> (audio));
}
} // namespace

PYBIND11_MODULE (_farsound, m)
{
    m.doc() = "Makes a sound far away: atmospheric absorption, level drop and travel time over a distance in open air.";
    m.def ("render", &render, py::arg ("audio"), py::arg ("sample_rate"),
           "render(audio, sample_rate, **settings) -> numpy.ndarray\n\n"
           "audio: float32 or float64, shape (frames,) or (frames, channels), mono or stereo. The result has its shape and "
           "dtype; with travel time it is longer by the tail. Settings: distance, temperature, humidity, distance_att, "
           "dry_wet, gain, design, altitude, travel (texts with units as farsound-render takes them, or numbers: metres "
           "for distance and altitude), preset, path (points such as [\"0s:500m\", \"4s:20m\"] or an array of metres "
           "per sample) or pass_by ((speed, closest) or (speed, closest, heard_at)).");
    py::class_<StreamingEngine> (m, "Engine",
                                 "Engine(sample_rate, channels, max_block): blocks through one engine, its settings changed "
                                 "between blocks (the distance glides to each new value over the next block).")
        .def (py::init<const py::handle&, const py::handle&, const py::handle&>(), py::arg ("sample_rate"), py::arg ("channels"),
              py::arg ("max_block"))
        .def ("set", &StreamingEngine::set, "set(**settings): the render() settings but path and pass_by.")
        .def ("process", &StreamingEngine::process, py::arg ("block"),
              "process(block) -> numpy.ndarray: block (frames,) or (frames, channels), at most max_block frames.")
        .def_property_readonly ("tail_seconds", &StreamingEngine::tailSeconds,
                                "The travel time of the present distance (0 while travel is off): how long to feed silence after the "
                                "input to hear all of it.")
        .def_property_readonly ("sample_rate", &StreamingEngine::sampleRate)
        .def_property_readonly ("channels", &StreamingEngine::channels)
        .def_property_readonly ("max_block", &StreamingEngine::maxBlock);
    addLadderSupport (m);
}
