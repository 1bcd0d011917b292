#pragma once

#include <stdexcept>
#include <string>

// A refused argument: its message starts with the argument's name ("distance: ..."). The module
// raises it as ValueError.
namespace farsound::python
{
struct ArgumentError : std::invalid_argument
{
    ArgumentError (const std::string& argument, const std::string& what) : std::invalid_argument (argument + ": " + what) {}
};
} // namespace farsound::python
