# SPDX-License-Identifier: MIT
# Run by `cmake --install`: installs the extremes.pc whose prefix suits where
# it is installed. Under /usr or /usr/local, the prefix is named, as
# pkg-config needs to tell the system's own folders; anywhere else it is
# relative to the file, so that the tree may be moved.
#
# extremes_pkgconfig_files: the folder of each kind, usr/, usr/local/ and
#   relocatable/, made at configure time (cmake/install.cmake)
# extremes_pkgconfig_dir: where it goes, relative to the prefix
if(CMAKE_INSTALL_PREFIX MATCHES "^/(usr(/local)?)/*$")
    set(kind ${CMAKE_MATCH_1})
else()
    set(kind relocatable)
endif()
if(NOT IS_ABSOLUTE ${extremes_pkgconfig_dir})
    set(extremes_pkgconfig_dir ${CMAKE_INSTALL_PREFIX}/${extremes_pkgconfig_dir})
endif()
file(INSTALL DESTINATION ${extremes_pkgconfig_dir} TYPE FILE
    FILES ${extremes_pkgconfig_files}/${kind}/extremes.pc)
