# SPDX-License-Identifier: MIT
# Run by `cmake --install` for MinGW once it has installed the static
# library: drops its debug information, which on Windows the configuration
# that is shipped never installs (cmake/debug_info.cmake), and which
# install leaves in a static library even where it strips. The objects'
# file symbols stay, as in a build without debug information.
#
# extremes_objcopy: binutils' objcopy for the target
# extremes_file: the library, relative to the prefix
if(NOT CMAKE_INSTALL_CONFIG_NAME STREQUAL "RelWithDebInfo")
    return()
endif()
# objcopy would give the objects the time of copying.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
        ${extremes_objcopy} --strip-debug --keep-file-symbols
        $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${extremes_file}
    COMMAND_ERROR_IS_FATAL ANY)
