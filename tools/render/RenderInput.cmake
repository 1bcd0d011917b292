# The renderer's input code: its command line and the audio it reads (files, standard input),
# compiled by the renderer and by the fuzz targets. It carries sources, so it is linked PRIVATE.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FARSOUND_LIBFLAC REQUIRED IMPORTED_TARGET flac)

add_library(farsound_render_input INTERFACE)
target_sources(farsound_render_input INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/AudioChunk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputSpool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PartialFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WavStream.cpp)
target_include_directories(farsound_render_input INTERFACE ${CMAKE_CURRENT_LIST_DIR})
# libFLAC (the system's) checks a FLAC input's frames before JUCE reads it (InputReader.cpp).
target_link_libraries(farsound_render_input INTERFACE PkgConfig::FARSOUND_LIBFLAC)
