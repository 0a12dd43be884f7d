# SPDX-License-Identifier: MIT
# The code of others that the shipped binaries link in (the C library, the
# GCC runtime, mingw-w64's), found from what each link actually took: the
# linker's map of each binary names every object and every member of a
# static library that went into it, and dpkg the Debian package that each
# came from. At build time cmake/scripts/linked_code.cmake writes, in
# linked/ of the build tree, the notices that those packages' licences ask
# of whoever ships them, which the packages that carry such code install
# beside the licence, and linked_code.cmake, what the bills of materials
# read (cmake/cpack/bill_of_materials.cmake).
#
# Every package's bill of materials, with what its binaries link in where
# that is known: from GNU ld's maps only.
list(APPEND CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/sbom.cmake)
set(CPACK_EXTREMES_READELF ${CMAKE_READELF})
if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR MINGW) OR NOT EXTREMES_BUILD_PROGRAM)
    return()
endif()
set(EXTREMES_LINKED_DIR ${PROJECT_BINARY_DIR}/linked)
file(MAKE_DIRECTORY ${EXTREMES_LINKED_DIR}/maps)

# TARGET's link writes its map; the notices name TARGET by SHIPPED_AS, its
# path in the packages, and cover it with NOTICES. An imported TARGET is
# linked by a build of its own, which writes the map in the same place
# (src/CMakeLists.txt).
set(linked_inputs "")
set(linked_targets "")
set(EXTREMES_NOTICES_MAPS "")
function(extremes_record_link target shipped_as)
    cmake_parse_arguments(PARSE_ARGV 2 link "NOTICES;NO_CXX_RUNTIME" "" "")
    set(map ${EXTREMES_LINKED_DIR}/maps/${target}.map)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
        target_link_options(${target} PRIVATE LINKER:-Map=${map})
    endif()
    string(APPEND linked_inputs "list(APPEND link_targets ${target})
set(link_map_${target} [[${map}]])
set(link_file_${target} [[$<TARGET_FILE:${target}>]])
set(link_shipped_as_${target} [[${shipped_as}]])
set(link_notices_${target} ${link_NOTICES})
set(link_no_cxx_runtime_${target} ${link_NO_CXX_RUNTIME})\n")
    set(linked_inputs "${linked_inputs}" PARENT_SCOPE)
    set(linked_targets ${linked_targets} ${target} PARENT_SCOPE)
    if(link_NOTICES)
        set(EXTREMES_NOTICES_MAPS ${EXTREMES_NOTICES_MAPS} ${map} PARENT_SCOPE)
    endif()
endfunction()

# The archive's binaries carry the notices on Linux, where the Debian
# packages link the C library dynamically and need none; on Windows every
# package does.
set(on_linux "")
set(on_windows "")
if(MINGW)
    set(on_windows NOTICES)
else()
    set(on_linux NOTICES)
endif()
extremes_record_link(extremes ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:extremes> ${on_windows})
if(TARGET extremes_standalone)
    extremes_record_link(extremes_standalone
        ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:extremes_standalone> ${on_linux} NO_CXX_RUNTIME)
endif()
if(MINGW)
    extremes_record_link(extremes_shared
        ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:extremes_shared> NOTICES)
else()
    extremes_record_link(extremes_shared lib/$<TARGET_FILE_NAME:extremes_shared> NOTICES)
endif()
if(TARGET path_entry)
    extremes_record_link(path_entry "the installer's $<TARGET_FILE_NAME:path_entry>" NOTICES)
endif()

file(GENERATE OUTPUT ${EXTREMES_LINKED_DIR}/inputs.cmake CONTENT "${linked_inputs}")
set(script ${PROJECT_SOURCE_DIR}/cmake/scripts/linked_code.cmake)
add_custom_command(
    OUTPUT ${EXTREMES_LINKED_DIR}/linked_code.cmake ${EXTREMES_LINKED_DIR}/notices/NOTICES
    COMMAND ${CMAKE_COMMAND} -DINPUTS=${EXTREMES_LINKED_DIR}/inputs.cmake
        -DOUTPUT=${EXTREMES_LINKED_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
        -DPROJECT=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION} -DREADELF=${CMAKE_READELF}
        -P ${script}
    DEPENDS ${linked_targets} ${script}
        ${PROJECT_SOURCE_DIR}/cmake/cpack/toolchain_versions.cmake
        ${EXTREMES_LINKED_DIR}/inputs.cmake
    VERBATIM)
add_custom_target(extremes_linked_code ALL
    DEPENDS ${EXTREMES_LINKED_DIR}/linked_code.cmake ${EXTREMES_LINKED_DIR}/notices/NOTICES)

# Beside the licence, in the archive on Linux, in every package on Windows.
set(component licence)
set(exclude "")
if(NOT MINGW)
    set(component archive)
    set(exclude EXCLUDE_FROM_ALL)
endif()
install(FILES ${EXTREMES_LINKED_DIR}/notices/NOTICES DESTINATION ${EXTREMES_DOC_DIR}
    COMPONENT ${component} ${exclude})
set(CPACK_EXTREMES_LINKED_CODE ${EXTREMES_LINKED_DIR}/linked_code.cmake)
set(CPACK_EXTREMES_NOTICES ${EXTREMES_LINKED_DIR}/notices/NOTICES)
