# cpack -G DEB: farsound_<version>_<arch>.deb with the VST3 and LV2 bundles under /usr/lib,
# the renderer in /usr/bin, its manual page and the copyright file.

set(CPACK_PACKAGE_NAME "farsound")
set(CPACK_PACKAGE_VENDOR "Quillon")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "distance through open air: an audio effect plug-in (VST3, LV2)")
set(CPACK_PACKAGE_DESCRIPTION
    "Farsound makes a mono or stereo source sound far away through open air.\n"
    "It models atmospheric absorption (ISO 9613-1) for a distance of up to\n"
    "20 miles, an air temperature and a humidity, with a level drop per\n"
    "doubling of distance, a dry/wet blend and an output gain. This package\n"
    "holds the VST3 and LV2 plug-ins and farsound-render, which renders audio\n"
    "files through the plug-in from the command line.")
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

include(CPack)
