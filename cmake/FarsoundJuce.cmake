# Finds JUCE: the installed package (Debian's juce-modules-source, JUCE 7) by default,
# or the source tree named by FARSOUND_JUCE_DIR (for example JUCE 8).

if(FARSOUND_JUCE_DIR)
    add_subdirectory("${FARSOUND_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    set(FARSOUND_SYSTEM_CODEC_LIBS "")
else()
    find_package(JUCE CONFIG REQUIRED)
    # Debian's JUCE ships without the bundled zlib, FLAC, PNG and JPEG sources:
    # those come from the system libraries instead.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(FARSOUND_CODECS REQUIRED IMPORTED_TARGET flac libpng libjpeg zlib)
    set(FARSOUND_SYSTEM_CODEC_LIBS PkgConfig::FARSOUND_CODECS)
endif()
