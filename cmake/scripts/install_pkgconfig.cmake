# SPDX-License-Identifier: MIT
# Run by `cmake --install`: writes extremes.pc with the prefix that suits
# where it is installed, then installs it. Under /usr or /usr/local, the
# prefix is named, as pkg-config needs to tell the system's own folders;
# anywhere else it is relative to the file, so that the tree may be moved.
#
# extremes_pkgconfig_template: the file, with @pkgconfig_prefix@ to fill in
# extremes_pkgconfig_dir: where it goes, relative to the prefix
# extremes_pkgconfig_relocatable: the prefix relative to the file
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/*$")
    string(REGEX REPLACE "/+$" "" pkgconfig_prefix ${CMAKE_INSTALL_PREFIX})
else()
    set(pkgconfig_prefix ${extremes_pkgconfig_relocatable})
endif()
get_filename_component(extremes_pkgconfig_file ${extremes_pkgconfig_template} DIRECTORY)
set(extremes_pkgconfig_file ${extremes_pkgconfig_file}/extremes.pc)
configure_file(${extremes_pkgconfig_template} ${extremes_pkgconfig_file} @ONLY)
if(NOT IS_ABSOLUTE ${extremes_pkgconfig_dir})
    set(extremes_pkgconfig_dir ${CMAKE_INSTALL_PREFIX}/${extremes_pkgconfig_dir})
endif()
file(INSTALL DESTINATION ${extremes_pkgconfig_dir} TYPE FILE FILES ${extremes_pkgconfig_file})
