# SPDX-License-Identifier: MIT
# Gathers a release into one folder, once each preset's cpack has run:
# every artefact that each of the FROM folders' SHA256SUMS lists (the
# Linux packages and archives of x86-64 and arm64, the Windows zip and
# installer, the debug archives, the source archive and its signature, the
# bills of materials and the records of the builds), each checked against
# its sum; the wheel of each archive's shared library (python/setup.py),
# built with the changelog's time, and its bill of materials; and one
# SHA256SUMS over all of them,
# signed where EXTREMES_SIGNING_KEY names a key (artefacts.cmake). FOLDER
# is made afresh and holds exactly these files.
#
#     cmake [-DFOLDER=build/dist] [-DFROM="build/release;build/arm64;build/windows"]
#           [-DPYTHON=<python>] -P cmake/cpack/release_folder.cmake
#
# Relative paths are the source tree's. The wheels need Python 3 with its
# build front end, setuptools and wheel (python3-build, python3-setuptools,
# python3-wheel).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../changelog_time.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/bill_of_materials.cmake)

# The bill of materials of WHEEL, whose library is that of the build in the
# folder FROM: its files, and the code of others that the library links in,
# as that build's linked_code.cmake says, under the library's name in the
# wheel; the project's version the wheel's.
function(wheel_bill wheel from work)
    include(${from}/CPackConfig.cmake)
    include(${CPACK_EXTREMES_LINKED_CODE})
    foreach(target IN LISTS linked_targets)
        if(linked_${target}_name MATCHES "^(libextremes\\.so\\.[0-9]+)\\.")
            set(linked_${target}_name ${CMAKE_MATCH_1})
        endif()
    endforeach()
    get_filename_component(name ${wheel} NAME)
    string(REGEX MATCH "^[^-]+-([^-]+)-" _ ${name})
    set(CPACK_EXTREMES_PACKAGE_VERSION ${CMAKE_MATCH_1})
    file(MAKE_DIRECTORY ${work}/${name})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${wheel}
        WORKING_DIRECTORY ${work}/${name} COMMAND_ERROR_IS_FATAL ANY)
    extremes_write_bill_of_materials(${wheel} ${wheel}.cdx.json ROOTS "${work}/${name}|")
endfunction()
get_filename_component(tree ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
if(NOT DEFINED FOLDER)
    set(FOLDER build/dist)
endif()
if(NOT DEFINED FROM)
    set(FROM build/release build/arm64 build/windows)
endif()
get_filename_component(folder ${FOLDER} ABSOLUTE BASE_DIR ${tree})
set(work ${folder}.work)
file(REMOVE_RECURSE ${folder} ${work})
file(MAKE_DIRECTORY ${folder} ${work})

# Each artefact, by name, from its folder's SHA256SUMS.
set(archives "")
foreach(from IN LISTS FROM)
    get_filename_component(from ${from} ABSOLUTE BASE_DIR ${tree})
    if(NOT EXISTS ${from}/SHA256SUMS)
        message(FATAL_ERROR "${from}/SHA256SUMS is missing: run that preset's cpack first")
    endif()
    file(STRINGS ${from}/SHA256SUMS lines)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
            message(FATAL_ERROR "${from}/SHA256SUMS: not a sum: ${line}")
        endif()
        set(sum ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        file(SHA256 ${from}/${name} actual)
        if(NOT actual STREQUAL sum)
            message(FATAL_ERROR "${from}/${name} is not the file that its SHA256SUMS lists")
        endif()
        if(EXISTS ${folder}/${name})
            message(FATAL_ERROR "${name}: from ${from} and from another folder")
        endif()
        file(COPY ${from}/${name} DESTINATION ${folder})
        # The archives that carry the shared library of each platform.
        if(name MATCHES "-(Linux(-[a-z0-9_]+)?\\.tar\\.gz|win64\\.zip)$"
                AND NOT name MATCHES "-debug\\.")
            list(APPEND archives ${folder}/${name})
            set(from_${name} ${from})
        endif()
    endforeach()
endforeach()

# A wheel of each archive's library, built from a copy of what setup.py
# reads, so that the tree is left as it was.
# PYTHON, or the first python3 on PATH that has them, or the system's.
set(python "${PYTHON}")
if(NOT python)
    find_program(on_path NAMES python3 NO_CACHE)
    foreach(candidate IN ITEMS ${on_path} /usr/bin/python3)
        execute_process(COMMAND ${candidate} -c "import build, setuptools, wheel"
            RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        if(status EQUAL 0)
            set(python ${candidate})
            break()
        endif()
    endforeach()
endif()
if(NOT python)
    message(FATAL_ERROR "no Python 3 with build, setuptools and wheel to make the wheels with "
        "(python3-build, python3-setuptools, python3-wheel; or -DPYTHON=<python>)")
endif()
extremes_changelog_time(${tree}/cmake/debian/changelog epoch)
# The bills' time too.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
file(COPY ${tree}/python ${tree}/LICENSE DESTINATION ${work}/tree)
file(COPY ${tree}/cmake/debian/changelog DESTINATION ${work}/tree/cmake/debian)
file(REMOVE_RECURSE ${work}/tree/python/build ${work}/tree/python/dist ${work}/tree/python/env)
foreach(archive IN LISTS archives)
    get_filename_component(name ${archive} NAME)
    set(unpacked ${work}/${name})
    file(MAKE_DIRECTORY ${unpacked})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive}
        WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB library ${unpacked}/*/lib/libextremes.so.[0-9] ${unpacked}/*/lib/libextremes.so.[0-9][0-9]
        ${unpacked}/*/bin/extremes.dll)
    list(LENGTH library count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${name}: not one shared library to make a wheel of, but ${count}")
    endif()
    file(REMOVE_RECURSE ${work}/tree/python/build ${work}/wheel)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
            EXTREMES_LIBRARY=${library}
            ${python} -m build --wheel --no-isolation --outdir ${work}/wheel ${work}/tree/python
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "no wheel of ${name}'s library:\n${output}")
    endif()
    file(GLOB wheel ${work}/wheel/*.whl)
    file(COPY ${wheel} DESTINATION ${folder})
    get_filename_component(wheel ${wheel} NAME)
    wheel_bill(${folder}/${wheel} ${from_${name}} ${work})
endforeach()
file(REMOVE_RECURSE ${work})

# One SHA256SUMS over the folder, which holds nothing else.
file(GLOB names RELATIVE ${folder} ${folder}/*)
list(SORT names)
set(sums "")
foreach(name IN LISTS names)
    file(SHA256 ${folder}/${name} sum)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${folder}/SHA256SUMS "${sums}")
include(${CMAKE_CURRENT_LIST_DIR}/artefacts.cmake)
extremes_signature(${folder}/SHA256SUMS)
list(LENGTH names count)
message(STATUS "${folder}: ${count} artefacts and their SHA256SUMS")
