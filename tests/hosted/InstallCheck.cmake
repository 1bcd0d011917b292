# cmake --install: an explicit --prefix always installs under it, also when it names the default
# prefix; without one, the user's folders. Runs in a scratch folder, with HOME and DESTDIR
# pointing into it. With PYTHON (the interpreter the module is built for), the Python package is
# installed too, where that Python finds it, and imports from there.
#   cmake -DBUILD_DIR=... -DSCRATCH=... [-DPYTHON=...] -P InstallCheck.cmake
function(expect_installed root)
    foreach(path ${ARGN})
        if(NOT EXISTS "${root}/${path}")
            message(FATAL_ERROR "missing after install: ${root}/${path}")
        endif()
    endforeach()
endfunction()

function(install_into description)
    file(REMOVE_RECURSE "${SCRATCH}")
    file(MAKE_DIRECTORY "${SCRATCH}/home")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${SCRATCH}/home" ${ARGN}
                    RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${description}: cmake --install failed: ${result}")
    endif()
endfunction()

set(bundles lib/vst3/Farsound.vst3/Contents lib/lv2/Farsound.lv2/manifest.ttl bin/farsound-render
            share/man/man1/farsound-render.1.gz)
set(python_package)
set(user_python_package)
if(PYTHON)
    execute_process(COMMAND "${PYTHON}" -c "import sys; print(f'python{sys.version_info[0]}.{sys.version_info[1]}')"
                    OUTPUT_VARIABLE python_version OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(python_package lib/${python_version}/dist-packages/farsound)
    set(user_python_package .local/lib/${python_version}/site-packages/farsound)
endif()

# The installed package imports from where it was installed, with its extension, from a folder of
# its own.
function(expect_python_package dir)
    if(NOT PYTHON)
        return()
    endif()
    expect_installed("${dir}" __init__.py batch.py)
    get_filename_component(site "${dir}" DIRECTORY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PYTHONPATH=${site}" PYTHONDONTWRITEBYTECODE=1
                            "${PYTHON}" -c "import farsound, farsound.batch; print(farsound.__file__); farsound._farsound.distance_name('1km')"
                    WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE result OUTPUT_VARIABLE imported ERROR_VARIABLE error)
    if(NOT result EQUAL 0 OR NOT imported MATCHES "^${site}/farsound/__init__.py")
        message(FATAL_ERROR "the package installed into ${dir} does not import from there: ${imported}${error}")
    endif()
endfunction()

install_into("a prefix" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${SCRATCH}/prefix")
expect_installed("${SCRATCH}/prefix" ${bundles})
expect_python_package("${SCRATCH}/prefix/${python_package}")

# The default prefix named explicitly still wins over the user's folders (DESTDIR keeps the
# system untouched).
install_into("the default prefix" ${CMAKE_COMMAND} -E env "DESTDIR=${SCRATCH}/dest"
             ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr/local)
expect_installed("${SCRATCH}/dest/usr/local" ${bundles})
expect_python_package("${SCRATCH}/dest/usr/local/${python_package}")
if(EXISTS "${SCRATCH}/home/.vst3")
    message(FATAL_ERROR "--prefix /usr/local installed into the user's folders")
endif()

install_into("no prefix" ${CMAKE_COMMAND} --install "${BUILD_DIR}")
expect_installed("${SCRATCH}/home" .vst3/Farsound.vst3/Contents .lv2/Farsound.lv2/manifest.ttl
                 .local/bin/farsound-render .local/share/man/man1/farsound-render.1.gz)
expect_python_package("${SCRATCH}/home/${user_python_package}")

file(REMOVE_RECURSE "${SCRATCH}")
