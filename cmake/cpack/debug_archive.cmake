# SPDX-License-Identifier: MIT
# Run by cpack once it has made the Windows zip: puts the binaries as linked,
# with their debug information (cmake/debug_info.cmake), in the archive
# <package>-debug.zip beside it, under the same names as in the zip: the
# same bytes as those once stripped. Made where the build kept them, in the
# configuration that is shipped; packed as the zip is
# (cmake/cpack/normalise_packages.cmake): entries sorted by path, folders
# 0755 and programs 0755 whatever the umask, no owners, the packages' time.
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
set(permissions_0755
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${stage}/${name} ${stage}/${name}/bin PERMISSIONS ${permissions_0755})
set(entries ${name} ${name}/bin)
foreach(binary IN LISTS binaries)
    file(COPY ${debug_dir}/${binary} DESTINATION ${stage}/${name}/bin
        FILE_PERMISSIONS ${permissions_0755})
    list(APPEND entries ${name}/${binary})
endforeach()
# The time that cmake/cpack/reproducible_times.cmake gave the packages.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH unset: cmake/cpack/reproducible_times.cmake comes first")
endif()
find_program(touch touch REQUIRED)
find_program(zip zip REQUIRED)
execute_process(COMMAND ${touch} -d @${epoch} -- ${entries}
    WORKING_DIRECTORY ${stage}
    COMMAND_ERROR_IS_FATAL ANY)
set(archive ${CPACK_PACKAGE_DIRECTORY}/${name}.zip)
list(JOIN entries "\n" listing)
file(WRITE ${stage}/entries "${listing}\n")
file(REMOVE ${archive})
# No owners nor extra times (-X); the time of each entry as UTC.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${zip} -X -y -q -9 -@ ${archive}
    WORKING_DIRECTORY ${stage}
    INPUT_FILE ${stage}/entries
    COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "- package: ${archive} generated.")
