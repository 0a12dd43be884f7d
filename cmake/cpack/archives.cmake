# SPDX-License-Identifier: MIT
# Included by the scripts that cpack runs: packs a tree as a tar.gz or a
# zip that is the same bytes on any file system and under any umask, its
# entries sorted by path, every folder one of them, the top one first,
# owned by root, at the one time of the packages (SOURCE_DATE_EPOCH, which
# cmake/cpack/reproducible_times.cmake sets).
find_program(tar tar REQUIRED)
find_program(gzip gzip REQUIRED)
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH unset: cmake/cpack/reproducible_times.cmake comes first")
endif()
set(owned --owner=root:0 --group=root:0 --mtime=@${epoch})

# The folder TOP and every path in it, relative to the folder around it,
# sorted: TOP first, and each folder an entry of its own before what it
# holds, so that unpacking gives it its mode, not the umask's.
function(sorted_entries top result)
    get_filename_component(around ${top} DIRECTORY)
    get_filename_component(name ${top} NAME)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${around} ${top}/*)
    list(APPEND entries ${name})
    list(SORT entries)
    set(${result} ${entries} PARENT_SCOPE)
endfunction()

function(pack_tar_gz package top)
    sorted_entries(${top} entries)
    get_filename_component(around ${top} DIRECTORY)
    list(JOIN entries "\n" listing)
    file(WRITE ${package}.entries "${listing}\n")
    execute_process(
        COMMAND ${tar} --create --format=gnu --no-recursion ${owned}
            --directory=${around} --files-from=${package}.entries
        COMMAND ${gzip} -9n
        OUTPUT_FILE ${package}
        COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${package}.entries)
endfunction()

function(pack_zip package top)
    find_program(zip zip REQUIRED)
    sorted_entries(${top} entries)
    get_filename_component(around ${top} DIRECTORY)
    list(JOIN entries "\n" listing)
    file(WRITE ${package}.entries "${listing}\n")
    file(REMOVE ${package})
    # No owners nor extra times (-X); the time of each entry as UTC.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${zip} -X -y -q -9 -@ ${package}
        WORKING_DIRECTORY ${around}
        INPUT_FILE ${package}.entries
        COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${package}.entries)
endfunction()
