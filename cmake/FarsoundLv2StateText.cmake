# JUCE's LV2 wrapper (JUCE 7.0.5 and 8.0.12) decodes the state a host hands back with JUCE's
# base64 decoder, which allocates the size written before the dot as it stands: "-1.AAAA" asks
# for SIZE_MAX bytes and the host crashes before any of the plug-in's code runs. The wrapper is
# compiled from a copy whose decoding goes through farsound::decodeLv2StateText first
# (source/processor/Lv2StateText.h), which refuses such a text; the state is then left as it is.
# Fails the configure step when the wrapper no longer reads as expected, so a JUCE update that
# changes it is looked at.
function(farsound_check_lv2_state_text)
    set(wrapperTarget juce_audio_plugin_client_LV2)
    get_target_property(sources ${wrapperTarget} INTERFACE_SOURCES)
    set(wrapper "")
    foreach(source IN LISTS sources)
        if(source MATCHES "juce_audio_plugin_client_LV2\\.cpp$")
            set(wrapper "${source}")
        endif()
    endforeach()
    if(NOT wrapper)
        message(FATAL_ERROR "the LV2 wrapper's source was not found among ${wrapperTarget}'s sources")
    endif()

    # JUCE 7 keeps the wrapper in a file of its own, which the module's source includes.
    file(READ "${wrapper}" code)
    get_filename_component(moduleDir "${wrapper}" DIRECTORY)
    set(inclusion "#include \"LV2/juce_LV2_Client.cpp\"")
    string(FIND "${code}" "${inclusion}" at)
    if(NOT at EQUAL -1)
        file(READ "${moduleDir}/LV2/juce_LV2_Client.cpp" client)
        string(REPLACE "${inclusion}" "${client}" code "${code}")
    endif()

    set(decoding "        block.fromBase64Encoding (text);\n")
    string(FIND "${code}" "${decoding}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE's LV2 wrapper no longer decodes a restored state as cmake/FarsoundLv2StateText.cmake expects")
    endif()
    string(REPLACE "${decoding}"
                   "        if (! farsound::decodeLv2StateText (text, block))\n            return LV2_STATE_ERR_UNKNOWN;\n"
                   code "${code}")
    string(PREPEND code "// Generated from ${wrapper} by cmake/FarsoundLv2StateText.cmake.\n#include \"processor/Lv2StateText.h\"\n")

    # Written only when it changes, so a new configure step does not rebuild the wrapper.
    set(patched "${CMAKE_BINARY_DIR}/lv2-wrapper/juce_audio_plugin_client_LV2.cpp")
    file(WRITE "${patched}.new" "${code}")
    configure_file("${patched}.new" "${patched}" COPYONLY)
    list(TRANSFORM sources REPLACE ".*juce_audio_plugin_client_LV2\\.cpp$" "${patched}")
    set_property(TARGET ${wrapperTarget} PROPERTY INTERFACE_SOURCES ${sources})
    target_include_directories(${wrapperTarget} INTERFACE "${CMAKE_SOURCE_DIR}/source")
endfunction()
