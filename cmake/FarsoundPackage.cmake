# cpack -G DEB: farsound_<version>_<arch>.deb with the VST3 and LV2 bundles under /usr/lib,
# the renderer in /usr/bin, its manual page, the copyright file and the Python module in
# /usr/lib/python3/dist-packages/farsound.

set(CPACK_PACKAGE_NAME "farsound")
set(CPACK_PACKAGE_VENDOR "Quillon")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "distance through open air: an audio effect plug-in (VST3, LV2)")
set(CPACK_PACKAGE_DESCRIPTION
    "Farsound makes a mono or stereo source sound far away through open air.\n"
    "It models atmospheric absorption (ISO 9613-1) for a distance of up to\n"
    "20 miles, an air temperature and a humidity, with a level drop per\n"
    "doubling of distance, a dry/wet blend and an output gain. This package\n"
    "holds the VST3 and LV2 plug-ins, farsound-render, which renders audio\n"
    "files through the plug-in from the command line, and the Python module\n"
    "farsound (NumPy arrays, and batches of files on a Dask cluster).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Quillon <farsound@quillon.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillon.example/plugins/farsound")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries' dependencies are computed (SHLIBDEPS) and added to these. The extension is built
# for one Python version; reading files and the batch on a cluster need the recommended ones.
if(FARSOUND_BUILD_PYTHON)
    math(EXPR farsound_next_python_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${farsound_next_python_minor}), python3-numpy")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-soundfile, python3-distributed")
endif()

include(CPack)
