# SPDX-License-Identifier: MIT
# Run by `cmake --install`: installs the extremes.pc whose prefix suits where
# it is installed. Under /usr or /usr/local, the prefix is named, as
# pkg-config needs to tell the system's own folders; anywhere else it is
# relative to the file, so that the tree may be moved, but where the file
# goes outside the prefix, which it then names.
#
# extremes_pkgconfig_files: the folder of each kind, usr/, usr/local/ and
#   relocatable/, made at configure time (cmake/install.cmake)
# extremes_pkgconfig_dir: where it goes, relative to the prefix
if(CMAKE_INSTALL_PREFIX MATCHES "^/(usr(/local)?)/*$")
    set(kind ${CMAKE_MATCH_1})
else()
    set(kind relocatable)
endif()
set(file ${extremes_pkgconfig_files}/${kind}/extremes.pc)
if(NOT IS_ABSOLUTE ${extremes_pkgconfig_dir})
    set(extremes_pkgconfig_dir ${CMAKE_INSTALL_PREFIX}/${extremes_pkgconfig_dir})
elseif(kind STREQUAL "relocatable")
    # A folder outside the prefix (an absolute CMAKE_INSTALL_LIBDIR): the
    # file cannot find the prefix from where it stands, so it names it,
    # in a file of this prefix's own, whatever other installs run at once.
    string(SHA256 prefix_id "${CMAKE_INSTALL_PREFIX}")
    set(pkgconfig_prefix ${CMAKE_INSTALL_PREFIX})
    set(file ${extremes_pkgconfig_files}/prefixed/${prefix_id}/extremes.pc)
    configure_file(${extremes_pkgconfig_files}/extremes.pc.in ${file} @ONLY)
endif()
file(INSTALL DESTINATION ${extremes_pkgconfig_dir} TYPE FILE FILES ${file})
