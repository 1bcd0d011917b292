# cmake --install: an explicit --prefix always installs under it, also when it names the default
# prefix; without one, the user's folders. Runs in a scratch folder, with HOME and DESTDIR
# pointing into it.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -P InstallCheck.cmake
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

install_into("a prefix" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${SCRATCH}/prefix")
expect_installed("${SCRATCH}/prefix" ${bundles})

# The default prefix named explicitly still wins over the user's folders (DESTDIR keeps the
# system untouched).
install_into("the default prefix" ${CMAKE_COMMAND} -E env "DESTDIR=${SCRATCH}/dest"
             ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr/local)
expect_installed("${SCRATCH}/dest/usr/local" ${bundles})
if(EXISTS "${SCRATCH}/home/.vst3")
    message(FATAL_ERROR "--prefix /usr/local installed into the user's folders")
endif()

install_into("no prefix" ${CMAKE_COMMAND} --install "${BUILD_DIR}")
expect_installed("${SCRATCH}/home" .vst3/Farsound.vst3/Contents .lv2/Farsound.lv2/manifest.ttl
                 .local/bin/farsound-render .local/share/man/man1/farsound-render.1.gz)

file(REMOVE_RECURSE "${SCRATCH}")
