# SPDX-License-Identifier: MIT
# Run by `cmake --install`: installs the debug information of a Linux
# binary as linked, where debuggers look it up by the binary's build ID,
# which stripping keeps: lib/debug/.build-id/<its first two digits>/<the
# others>.debug below the prefix, compressed as Debian's are.
#
# extremes_debug_binary: the binary as linked
# extremes_debug_readelf, extremes_debug_objcopy: binutils' tools
execute_process(COMMAND ${extremes_debug_readelf} --notes ${extremes_debug_binary}
    OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${extremes_debug_binary} has no build ID to find its debug information by")
endif()
set(debug_file lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
set(installed $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${debug_file})
message(STATUS "Installing: ${installed}")
get_filename_component(folder ${installed} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${extremes_debug_objcopy} --only-keep-debug --compress-debug-sections
        ${extremes_debug_binary} ${installed}
    COMMAND_ERROR_IS_FATAL ANY)
# Read, not run.
file(CHMOD ${installed} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${installed})
