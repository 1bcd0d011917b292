// The Python module: render() for a whole signal and Engine for blocks, over the JUCE-free
// engine. Settings are read by the parameter table's parsers; bad input raises an exception that
// names the argument; the GIL is released while audio is processed.

#include "ArgumentError.h"
#include "EngineStream.h"
#include "Rendering.h"
#include "Settings.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <optional>
#include <mutex>
#include <sstream>

namespace py = pybind11;
using namespace farsound;
using namespace farsound::python;

namespace
{
constexpr double highestRate = 768000.0;
constexpr long long largestBlock = 1 << 24;

std::string typeName (const py::handle& object) { return py::str (py::type::of (object).attr ("__name__")); }
std::string reprOf (const py::handle& object) { return py::repr (object); }

// A real number: a Python or NumPy integer or floating-point scalar, not a bool.
bool isNumber (const py::handle& object)
{
    if (py::isinstance<py::bool_> (object) || py::isinstance (object, py::module_::import ("numpy").attr ("bool_")))
        return false;
    return PyIndex_Check (object.ptr()) || PyFloat_Check (object.ptr())
           || py::isinstance (object, py::module_::import ("numpy").attr ("floating"));
}

// A number's value; an integer too large for a double is infinite.
double numberValue (const py::handle& object)
{
    const double value = PyFloat_AsDouble (object.ptr());
    if (value == -1.0 && PyErr_Occurred())
    {
        PyErr_Clear();
        return py::int_ (py::reinterpret_borrow<py::object> (object)) > py::int_ (0) ? HUGE_VAL : -HUGE_VAL;
    }
    return value;
}

// A whole number (a Python or NumPy integer, not a bool) that fits into a long long, or nothing.
std::optional<long long> wholeNumber (const py::handle& object)
{
    if (! isNumber (object) || ! PyIndex_Check (object.ptr()))
        return std::nullopt;
    int overflow = 0;
    const py::object index = py::reinterpret_steal<py::object> (PyNumber_Index (object.ptr()));
    const long long value = PyLong_AsLongLongAndOverflow (index.ptr(), &overflow);
    if (overflow != 0)
        return std::nullopt;
    return value;
}

double checkedRate (const py::handle& given)
{
    if (! isNumber (given))
        throw py::type_error ("sample_rate: expected a number, got " + typeName (given));
    const double rate = numberValue (given);
    if (! (rate > 0.0 && rate <= highestRate))
        throw ArgumentError ("sample_rate", reprOf (given) + " is not a rate above 0 Hz and up to 768000 Hz");
    return rate;
}

// A setting's text: a string as given, a number in the parameter's plain unit.
std::string settingText (const std::string& keyword, const py::handle& value)
{
    if (py::isinstance<py::str> (value))
        return value.cast<std::string>();
    if (isNumber (value))
        return numberText (keyword, numberValue (value));
    throw py::type_error (keyword + ": expected a str or a number, got " + typeName (value));
}

std::vector<std::string> textsOf (const std::string& keyword, const py::handle& value, const char* example)
{
    if (py::isinstance<py::str> (value) || ! (py::isinstance<py::list> (value) || py::isinstance<py::tuple> (value)))
        throw py::type_error (keyword + ": expected a list or tuple, e.g. " + example + ", got " + typeName (value));
    std::vector<std::string> texts;
    for (const auto& item : value)
    {
        if (py::isinstance<py::str> (item))
            texts.push_back (item.cast<std::string>());
        else if (isNumber (item))
            texts.push_back (numberText ("distance", numberValue (item)));
        else
            throw py::type_error (keyword + ": expected str items, got " + typeName (item));
    }
    return texts;
}

// The pass-by's parts: speed (a number: m/s), closest distance (a number: metres) and the moment
// heard closest (a number: seconds).
std::vector<std::string> passByTexts (const py::handle& value)
{
    auto texts = textsOf ("pass_by", value, "(\"90km/h\", \"15m\")");
    const auto parts = py::reinterpret_borrow<py::sequence> (value);
    if (! texts.empty() && isNumber (parts[0]))
        texts[0] = numberText ("speed", numberValue (parts[0])) + "m/s";
    if (texts.size() == 3 && isNumber (parts[2]))
        texts[2] = numberText ("seconds", numberValue (parts[2])) + "s";
    return texts;
}

void readPath (Settings& settings, const py::handle& value)
{
    if (py::isinstance<py::array> (value))
    {
        const auto array = py::reinterpret_borrow<py::array> (value);
        if (array.ndim() != 1 || ! (array.dtype().kind() == 'f' || array.dtype().kind() == 'i' || array.dtype().kind() == 'u'))
            throw py::type_error ("path: an array of metres per sample must be one-dimensional and numeric");
        const auto metres = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure (array);
        setMetresPerSample (settings, std::vector<double> (metres.data(), metres.data() + metres.size()));
        return;
    }
    setPath (settings, textsOf ("path", value, "[\"0s:500m\", \"4s:20m\"]"));
}

// Every keyword argument into settings; motion (path, pass_by) only where allowed.
Settings readSettings (const py::kwargs& kwargs, bool motionAllowed, const char* function)
{
    Settings settings;
    for (const auto& [key, value] : kwargs)
    {
        const auto keyword = key.cast<std::string>();
        if (keyword == "preset")
        {
            if (! py::isinstance<py::str> (value))
                throw py::type_error ("preset: expected a str, got " + typeName (value));
            setPreset (settings, value.cast<std::string>());
        }
        else if (motionAllowed && keyword == "path")
            readPath (settings, value);
        else if (motionAllowed && keyword == "pass_by")
            setPassBy (settings, passByTexts (value));
        else if (isParameterKeyword (keyword))
            setParameter (settings, keyword, settingText (keyword, value));
        else
            throw py::type_error (std::string (function) + " got an unexpected keyword argument '" + keyword + "'");
    }
    checkMotion (settings);
    return settings;
}

// audio's samples as channels (each extra samples longer, silent there); float32 or float64,
// (frames,) or (frames, channels), every sample finite.
std::vector<std::vector<float>> channelsOf (const py::handle& given, const char* name, long long extra, int wantedChannels = 0)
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

    std::vector<std::vector<float>> result ((size_t) channels, std::vector<float> ((size_t) (frames + extra), 0.0f));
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

// The channels as an array of the input's dtype and dimensions.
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

py::array render (const py::handle& audio, const py::handle& sampleRate, const py::kwargs& kwargs)
{
    const double rate = checkedRate (sampleRate);
    const auto settings = readSettings (kwargs, true, "render()");
    auto channels = channelsOf (audio, "audio", 0);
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

// A stream of blocks through one engine, its settings changed between blocks.
class StreamingEngine
{
public:
    StreamingEngine (const py::handle& sampleRate, const py::handle& channels, const py::handle& maxBlock)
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

    void set (const py::kwargs& kwargs)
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

    py::array process (const py::handle& block)
    {
        auto channels = channelsOf (block, "block", 0, numChannels);
        const long long frames = (long long) channels[0].size();
        if (frames > blockLimit)
            throw ArgumentError ("block", std::to_string (frames) + " frames, more than max_block (" + std::to_string (blockLimit) + ")");
        {
            py::gil_scoped_release released;
            const std::lock_guard<std::mutex> hold (lock);
            float* pointers[Engine::maxChannels] {};
            for (int c = 0; c < numChannels; ++c)
                pointers[c] = channels[(size_t) c].data();
            started = true;
            stream->process (pointers, (int) frames);
        }
        return arrayOf (channels, frames, py::reinterpret_borrow<py::array> (block));
    }

    double tailSeconds()
    {
        const std::lock_guard<std::mutex> hold (lock);
        const auto& values = stream->values();
        return chosenTravel (values) == Travel::off ? 0.0 : travelSecondsOf (values);
    }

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
}
