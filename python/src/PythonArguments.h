#pragma once

#include <pybind11/pybind11.h>

#include "Settings.h"

#include <optional>
#include <string>

// Python arguments read and checked: numbers, the sample rate and the settings by keyword. A
// refused one raises TypeError (wrong type) or ArgumentError (ValueError: wrong value), naming
// the argument. Any Python thread, holding the GIL.
namespace farsound::python
{
namespace py = pybind11;

std::string typeName (const py::handle& object);
std::string reprOf (const py::handle& object);

// A real number: a Python or NumPy integer or floating-point scalar, not a bool.
bool isNumber (const py::handle& object);
// A whole number (a Python or NumPy integer, not a bool) that fits into a long long, or nothing.
std::optional<long long> wholeNumber (const py::handle& object);

// A sample rate above 0 Hz and up to highestRate.
constexpr double highestRate = 768000.0;
double checkedRate (const py::handle& given);

// Every keyword argument into settings; motion (path, pass_by) only where allowed; function
// names the caller in the error for an unknown keyword ("render()").
Settings readSettings (const py::kwargs& kwargs, bool motionAllowed, const char* function);
} // namespace farsound::python
