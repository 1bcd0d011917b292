# The Python module, built when pybind11 and Debian's Python 3 are there (a sanitised tree leaves
# it out: Python would have to preload the sanitizer's runtime). Debian's interpreter is the
# one its numpy and pybind11 belong to, so it is chosen before any other python3 on PATH.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python 3 the module is built and tested for")
endif()

set(farsound_python_default OFF)
if(NOT FARSOUND_SANITIZE)
    find_package(Python3 COMPONENTS Interpreter Development.Module)
    set(PYBIND11_FINDPYTHON ON)
    find_package(pybind11 CONFIG QUIET)
    if(Python3_FOUND AND pybind11_FOUND)
        set(farsound_python_default ON)
    endif()
endif()
option(FARSOUND_BUILD_PYTHON "Build the Python module (needs pybind11 and Python 3 with numpy)" ${farsound_python_default})

if(FARSOUND_BUILD_PYTHON)
    if(NOT pybind11_FOUND)
        find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
        set(PYBIND11_FINDPYTHON ON)
        find_package(pybind11 CONFIG REQUIRED)
    endif()
    add_subdirectory(python)
endif()
