# Finds JUCE: the installed package (Debian's juce-modules-source, JUCE 7) by default,
# or the source tree named by FARSOUND_JUCE_DIR (for example JUCE 8).
#
# Sets FARSOUND_IMAGE_LIBS and FARSOUND_FLAC_LIBS: the system libraries that Debian's JUCE
# needs in place of its missing bundled sources (empty with a JUCE source tree).

if(FARSOUND_JUCE_DIR)
    add_subdirectory("${FARSOUND_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    set(FARSOUND_IMAGE_LIBS "")
    set(FARSOUND_FLAC_LIBS "")
else()
    find_package(JUCE CONFIG REQUIRED)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(FARSOUND_IMAGE_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
    pkg_check_modules(FARSOUND_FLAC REQUIRED IMPORTED_TARGET flac)
    set(FARSOUND_IMAGE_LIBS PkgConfig::FARSOUND_IMAGE_CODECS)
    set(FARSOUND_FLAC_LIBS PkgConfig::FARSOUND_FLAC)
endif()

# JUCE options every Farsound build uses: no web browser, no network, no splash screen, and no
# version line on standard error when a debug build loads (the plug-in's diagnostic tables have
# that stream). Targets that compile JUCE link it.
add_library(farsound_juce_options INTERFACE)
target_compile_definitions(farsound_juce_options INTERFACE
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# Makes a static library's compiled JUCE modules reusable: consumers get its include paths
# and definitions, but not the modules' sources again.
function(farsound_share_juce_modules target)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        $<FILTER:$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>>,EXCLUDE,JUCE_SHARED_CODE>)
endfunction()
