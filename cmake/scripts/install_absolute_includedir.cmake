# SPDX-License-Identifier: MIT
# Run by `cmake --install` once it has installed the CMake package's
# targets, where the include folder is absolute: CMake 3.25 exports the
# headers' file set below the prefix even then, as
# ${_IMPORT_PREFIX}/<the absolute folder>, which does not exist. The file
# set is given its real folder.
#
# extremes_targets_file: extremesTargets.cmake, as installed, relative to
#   the prefix or absolute
# extremes_includedir: the absolute include folder
if(NOT IS_ABSOLUTE ${extremes_targets_file})
    set(extremes_targets_file ${CMAKE_INSTALL_PREFIX}/${extremes_targets_file})
endif()
set(extremes_targets_file $ENV{DESTDIR}${extremes_targets_file})
file(READ ${extremes_targets_file} targets)
string(REPLACE "\${_IMPORT_PREFIX}/${extremes_includedir}" "${extremes_includedir}"
    targets "${targets}")
file(WRITE ${extremes_targets_file} "${targets}")
