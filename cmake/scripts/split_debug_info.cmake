# SPDX-License-Identifier: MIT
# Run after a Windows binary is linked: in the RelWithDebInfo configuration,
# copies the binary as linked into DEBUG_DIR, then strips it in place,
# with the PE header's time 0 that the link gave it.
#
#   cmake -DCONFIG=... -DBINARY=... -DDEBUG_DIR=... -DSTRIP=... -P split_debug_info.cmake
if(NOT CONFIG STREQUAL "RelWithDebInfo")
    return()
endif()
file(MAKE_DIRECTORY ${DEBUG_DIR})
get_filename_component(name ${BINARY} NAME)
file(COPY_FILE ${BINARY} ${DEBUG_DIR}/${name})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${STRIP} ${BINARY}
    COMMAND_ERROR_IS_FATAL ANY)
