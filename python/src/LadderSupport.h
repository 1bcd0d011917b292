#pragma once

#include <pybind11/pybind11.h>

// What farsound.batch takes from the engine's own tables rather than spelling again in Python:
// the ladder's output names, the renderer's setting options and the check of settings before any
// file is read. Python threads holding the GIL.
namespace farsound::python
{
// Adds ladder_file_name(), distance_name(), setting_options() and check_settings() to the module.
void addLadderSupport (pybind11::module_& m);
} // namespace farsound::python
