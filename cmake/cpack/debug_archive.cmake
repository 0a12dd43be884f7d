# SPDX-License-Identifier: MIT
# Run by cpack once it has made the Windows zip: puts the binaries as linked,
# with their debug information (cmake/debug_info.cmake), in the archive
# <package>-debug.zip beside it, under the same names as in the zip: the
# same bytes as those once stripped. Made where the build kept them, in the
# configuration that is shipped; its times are the packages' own, and its
# entries are in the order of their names.
set(debug_dir ${CPACK_EXTREMES_DEBUG_DIR})
file(GLOB binaries RELATIVE ${debug_dir} ${debug_dir}/bin/*)
if(NOT binaries)
    return()
endif()
list(SORT binaries)
set(name ${CPACK_PACKAGE_FILE_NAME}-debug)
set(stage ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/debug)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${name}/bin)
set(entries "")
foreach(binary IN LISTS binaries)
    file(COPY ${debug_dir}/${binary} DESTINATION ${stage}/${name}/bin
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
    list(APPEND entries ${name}/${binary})
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    set(epoch ${CPACK_EXTREMES_CHANGELOG_EPOCH})
endif()
set(archive ${CPACK_PACKAGE_DIRECTORY}/${name}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
        ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip -- ${entries}
    WORKING_DIRECTORY ${stage}
    COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "- package: ${archive} generated.")
