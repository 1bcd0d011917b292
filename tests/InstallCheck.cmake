# cmake --install with a prefix puts the bundle in <prefix>/lib/vst3.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P InstallCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
file(GLOB library "${PREFIX}/lib/vst3/Farsound.vst3/Contents/*-linux/Farsound.so")
if(NOT library)
    message(FATAL_ERROR "no Farsound.vst3 bundle under ${PREFIX}/lib/vst3")
endif()
file(REMOVE_RECURSE "${PREFIX}")
