# cmake --install: the plug-in bundles where Linux hosts look for them, the renderer and its
# manual page, and the Python module where the Python it was built for finds it.
#   cmake --install build                  ~/.vst3, ~/.lv2, ~/.local/bin, ~/.local/share/man,
#                                          ~/.local/lib/python3.X/site-packages
#   cmake --install build --prefix P       P/lib/vst3, P/lib/lv2, P/bin, P/share/man,
#                                          P/lib/python3.X/dist-packages (Debian's place under
#                                          /usr/local); under /usr (the package)
#                                          /usr/lib/python3/dist-packages
# An explicit --prefix always wins, also when it names the default prefix. A tree first
# configured with CMAKE_INSTALL_PREFIX installs under that prefix; FARSOUND_INSTALL_FOR_USER
# chooses explicitly.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(farsound_default_user_install ON)
else()
    set(farsound_default_user_install OFF)
endif()
set(FARSOUND_INSTALL_FOR_USER ${farsound_default_user_install} CACHE BOOL
    "cmake --install without --prefix installs into the user's folders (~/.vst3, ~/.lv2, ~/.local)")
if(FARSOUND_INSTALL_FOR_USER)
    set(farsound_user_install 1)
else()
    set(farsound_user_install 0)
endif()

# The manual page and the change log, with the project's version filled in and compressed as
# Debian keeps them.
function(farsound_gzip input output)
    add_custom_command(OUTPUT "${output}"
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" gzip "${input}" "${output}"
        DEPENDS "${input}"
        VERBATIM)
endfunction()
set(farsound_man_page "${CMAKE_BINARY_DIR}/farsound-render.1.gz")
set(farsound_changelog "${CMAKE_BINARY_DIR}/changelog.gz")
# The manual page's option list comes from the renderer's option table, through a small tool.
configure_file("${CMAKE_SOURCE_DIR}/docs/farsound-render.1.in" "${CMAKE_BINARY_DIR}/docs/farsound-render.1.template" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/docs/farsound-render.1"
    COMMAND farsound-man-page "${CMAKE_BINARY_DIR}/docs/farsound-render.1.template" "${CMAKE_BINARY_DIR}/docs/farsound-render.1"
    DEPENDS farsound-man-page "${CMAKE_BINARY_DIR}/docs/farsound-render.1.template"
    VERBATIM)
configure_file("${CMAKE_SOURCE_DIR}/docs/changelog.in" "${CMAKE_BINARY_DIR}/docs/changelog" @ONLY)
farsound_gzip("${CMAKE_BINARY_DIR}/docs/farsound-render.1" "${farsound_man_page}")
farsound_gzip("${CMAKE_BINARY_DIR}/docs/changelog" "${farsound_changelog}")
add_custom_target(farsound_install_docs ALL DEPENDS "${farsound_man_page}" "${farsound_changelog}")

# The Python package: its .py files and the extension, for the Python it was built for.
set(farsound_python_install 0)
set(farsound_python_files)
set(farsound_python_extension)
set(farsound_python_version)
set(farsound_python_extension_name)
if(FARSOUND_BUILD_PYTHON)
    set(farsound_python_install 1)
    foreach(source ${FARSOUND_PYTHON_SOURCES})
        string(APPEND farsound_python_files " \"${source}\"")
    endforeach()
    set(farsound_python_extension "$<TARGET_FILE:_farsound>")
    set(farsound_python_extension_name "$<TARGET_FILE_NAME:_farsound>")
    set(farsound_python_version "${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}")
endif()

# --prefix reaches the install script as a cache entry; without it the script sets the
# configured prefix as a plain variable.
install(CODE "
    if(${farsound_user_install} EQUAL 1 AND NOT DEFINED CACHE{CMAKE_INSTALL_PREFIX}
       AND CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
        set(farsound_vst3_dir \"\$ENV{HOME}/.vst3\")
        set(farsound_lv2_dir \"\$ENV{HOME}/.lv2\")
        set(farsound_share_root \"\$ENV{HOME}/.local\")
    else()
        set(farsound_vst3_dir \"\${CMAKE_INSTALL_PREFIX}/lib/vst3\")
        set(farsound_lv2_dir \"\${CMAKE_INSTALL_PREFIX}/lib/lv2\")
        set(farsound_share_root \"\${CMAKE_INSTALL_PREFIX}\")
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/doc/farsound\" TYPE FILE
             FILES \"${CMAKE_SOURCE_DIR}/docs/copyright\" \"${farsound_changelog}\")
    endif()
    file(INSTALL DESTINATION \"\${farsound_vst3_dir}\" TYPE DIRECTORY
         FILES \"${FARSOUND_VST3_BUNDLE}\" USE_SOURCE_PERMISSIONS)
    file(INSTALL DESTINATION \"\${farsound_lv2_dir}\" TYPE DIRECTORY
         FILES \"${FARSOUND_LV2_BUNDLE}\" USE_SOURCE_PERMISSIONS)
    file(INSTALL DESTINATION \"\${farsound_share_root}/bin\" TYPE EXECUTABLE
         FILES \"$<TARGET_FILE:farsound-render>\")
    file(INSTALL DESTINATION \"\${farsound_share_root}/share/man/man1\" TYPE FILE
         FILES \"${farsound_man_page}\")
    if(${farsound_python_install} EQUAL 1)
        if(farsound_share_root STREQUAL \"/usr\")
            set(farsound_python_dir \"/usr/lib/python3/dist-packages/farsound\")
        elseif(farsound_share_root STREQUAL \"\$ENV{HOME}/.local\")
            set(farsound_python_dir \"\${farsound_share_root}/lib/python${farsound_python_version}/site-packages/farsound\")
        else()
            set(farsound_python_dir \"\${farsound_share_root}/lib/python${farsound_python_version}/dist-packages/farsound\")
        endif()
        file(INSTALL DESTINATION \"\${farsound_python_dir}\" TYPE FILE FILES ${farsound_python_files})
        file(INSTALL DESTINATION \"\${farsound_python_dir}\" TYPE SHARED_LIBRARY FILES \"${farsound_python_extension}\")
    endif()

    # --strip (and a package build) strips what the plain file copies above installed.
    set(farsound_python_binary)
    if(${farsound_python_install} EQUAL 1)
        set(farsound_python_binary \"\${farsound_python_dir}/${farsound_python_extension_name}\")
    endif()
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary \"\${farsound_vst3_dir}/Farsound.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux/Farsound.so\"
                       \"\${farsound_lv2_dir}/Farsound.lv2/libFarsound.so\"
                       \"\${farsound_share_root}/bin/farsound-render\" \${farsound_python_binary})
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${binary}\")
        endforeach()
    endif()
")
