#include "PythonArguments.h"

#include "ArgumentError.h"

#include <pybind11/numpy.h>

#include <cmath>

namespace farsound::python
{
namespace
{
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
} // namespace

std::string typeName (const py::handle& object) { return py::str (py::type::of (object).attr ("__name__")); }
std::string reprOf (const py::handle& object) { return py::repr (object); }

bool isNumber (const py::handle& object)
{
    if (py::isinstance<py::bool_> (object) || py::isinstance (object, py::module_::import ("numpy").attr ("bool_")))
        return false;
    return PyIndex_Check (object.ptr()) || PyFloat_Check (object.ptr())
           || py::isinstance (object, py::module_::import ("numpy").attr ("floating"));
}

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
} // namespace farsound::python
