# SPDX-License-Identifier: MIT
# Run by cpack once it has made the Windows zip or the Linux archive: puts
# the debug information of their binaries in the archive <package>-debug.zip
# or <package>-debug.tar.gz beside it, with its bill of materials
# (cmake/cpack/bill_of_materials.cmake).
#  - Windows: the binaries as linked, with their debug information
#    (cmake/debug_info.cmake), under the same names as in the zip: the same
#    bytes as those once stripped. Made where the build kept them, in the
#    configuration that is shipped; with the licence and the notices of
#    what they link in, which they carry as the zip's do.
#  - Linux: the binaries' debug information as lib/debug/.build-id/xx/yyyy.debug,
#    where gdb finds it by their build IDs: with the archive's folder
#    given as its debug-file-directory, or unpacked into /usr/local.
# Packed as the packages are (cmake/cpack/normalise_packages.cmake):
# entries sorted by path, folders 0755, programs 0755 and other files 0644
# whatever the umask, no owners, the packages' time.
include(${CMAKE_CURRENT_LIST_DIR}/bill_of_materials.cmake)
set(name ${CPACK_PACKAGE_FILE_NAME}-debug)
set(stage ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/debug)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${name})
# The time that cmake/cpack/reproducible_times.cmake gave the packages.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH unset: cmake/cpack/reproducible_times.cmake comes first")
endif()

if(CPACK_GENERATOR STREQUAL "TGZ")
    list(GET CPACK_EXTREMES_ARCHIVE_PROJECT 0 build_dir)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${build_dir} --component archive_dbgsym
            --prefix ${stage}/${name}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    find_program(tar tar REQUIRED)
    find_program(gzip gzip REQUIRED)
    set(archive ${CPACK_PACKAGE_DIRECTORY}/${name}.tar.gz)
    execute_process(
        COMMAND ${tar} --create --format=gnu --sort=name --owner=root:0 --group=root:0
            --mtime=@${epoch} --mode=u+rwX,go+rX,go-w --directory=${stage} ${name}
        COMMAND ${gzip} -9n
        OUTPUT_FILE ${archive}
        COMMAND_ERROR_IS_FATAL ANY)
    extremes_artefact(${archive})
    extremes_write_bill_of_materials(${archive} ${archive}.cdx.json ROOTS "${stage}/${name}|${name}")
    message(STATUS "- package: ${archive} generated.")
    return()
endif()

set(debug_dir ${CPACK_EXTREMES_DEBUG_DIR})
file(GLOB binaries RELATIVE ${debug_dir} ${debug_dir}/bin/*)
if(NOT binaries)
    return()
endif()
list(SORT binaries)
set(doc share/doc/extremes)
file(MAKE_DIRECTORY ${stage}/${name}/bin ${stage}/${name}/${doc})
set(permissions_0755
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(permissions_0644 OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(binary IN LISTS binaries)
    file(COPY ${debug_dir}/${binary} DESTINATION ${stage}/${name}/bin
        FILE_PERMISSIONS ${permissions_0755})
endforeach()
file(COPY ${CPACK_RESOURCE_FILE_LICENSE} ${CPACK_EXTREMES_NOTICES}
    DESTINATION ${stage}/${name}/${doc} FILE_PERMISSIONS ${permissions_0644})
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/${name}/*)
list(APPEND entries ${name})
list(SORT entries)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${stage}/${entry})
        file(CHMOD ${stage}/${entry} PERMISSIONS ${permissions_0755})
    endif()
endforeach()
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
extremes_artefact(${archive})
extremes_write_bill_of_materials(${archive} ${archive}.cdx.json ROOTS "${stage}/${name}|${name}")
message(STATUS "- package: ${archive} generated.")
