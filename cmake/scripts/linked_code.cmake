# SPDX-License-Identifier: MIT
# Run once the shipped binaries are linked: reads each one's link map and
# writes, in OUTPUT, what each took of others' code and from which Debian
# package (linked_code.cmake), and the notices that those packages'
# licences ask for (notices/NOTICES, with the licence texts that their
# copyright files refer to at its end).
#
#   cmake -DINPUTS=... -DOUTPUT=... -DBINARY_DIR=... -DPROJECT=... -DVERSION=...
#         -DREADELF=... -P linked_code.cmake
#
# INPUTS names, for each binary, its map, its file and its path as shipped
# (cmake/linked_code.cmake).
cmake_minimum_required(VERSION 3.25)
# The package and version of each file, as the build record finds them.
include(${CMAKE_CURRENT_LIST_DIR}/../cpack/toolchain_versions.cmake)
include(${INPUTS})

# Each kind of code that a link may take in, by the Debian source package
# that it is built from: its name, its licence as an SPDX expression, and
# what that licence asks of a program that contains it. A link that takes
# code from a package not named here stops the build, so that nothing is
# shipped without its notice.
set(kinds glibc musl gcc mingw)
set(glibc_sources "^(glibc|cross-toolchain-base)$")
set(glibc_name glibc)
set(glibc_licence LGPL-2.1-or-later)
set(glibc_says "the GNU C Library, free software under the GNU Lesser General
Public License, version 2.1 or later, whose text is at the end of this
file")
set(musl_sources "^musl$")
set(musl_name musl)
set(musl_licence MIT)
set(musl_says "musl, the C library, free software under the MIT licence, whose text
is in the copyright file below")
set(gcc_sources "^gcc-([0-9]+(-cross)?|mingw-w64)$")
set(gcc_name gcc)
set(gcc_licence "GPL-3.0-or-later WITH GCC-exception-3.1")
set(gcc_says "parts of GCC's runtime libraries (libgcc, libstdc++), under the GNU
General Public License, version 3 or later, with the GCC Runtime Library
Exception, version 3.1, which lets them be linked into a program under any
licence")
set(mingw_sources "^mingw-w64$")
set(mingw_name mingw-w64)
# A licence of a kind's own in its expression, LicenseRef-<name>, is its
# copyright file's (its parts' licences, each with its text), which the
# bills carry as its definition.
set(mingw_licence "ZPL-2.1 AND LicenseRef-mingw-w64")
set(mingw_says "mingw-w64's C runtime and libraries, under the Zope Public License,
version 2.1, and the other licences that the copyright file below lists
for each of its parts")

# The project's own objects and libraries are in the build tree; a map
# names them relative to it.
function(is_own path result)
    cmake_path(IS_RELATIVE path relative)
    cmake_path(IS_PREFIX BINARY_DIR "${path}" NORMALIZE inside)
    if(relative OR inside)
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The files of others that TARGET's link took code from: each object that
# it loaded and each static library a member of which it took.
function(linked_files target result)
    set(map ${link_map_${target}})
    file(STRINGS ${map} lines
        REGEX "^(LOAD [^ ]+|[^ (]+\\.a\\([^ ()]+\\).*|Linker script and memory map)$")
    if(NOT "Linker script and memory map" IN_LIST lines)
        message(FATAL_ERROR "${map}: not a map of GNU ld's")
    endif()
    set(files "")
    foreach(line IN LISTS lines)
        set(path "")
        if(line MATCHES "^LOAD (.+\\.(o|obj|res))$")
            set(path ${CMAKE_MATCH_1})
        elseif(line MATCHES "^([^ (]+\\.a)\\(")
            set(path ${CMAKE_MATCH_1})
        endif()
        if(path)
            is_own(${path} own)
            if(NOT own)
                cmake_path(NORMAL_PATH path)
                list(APPEND files ${path})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    list(SORT files)
    set(${result} ${files} PARENT_SCOPE)
endfunction()

set(all_files "")
foreach(target IN LISTS link_targets)
    linked_files(${target} files_${target})
    list(APPEND all_files ${files_${target}})
    # A program built to need no C++ runtime fails here if its link names
    # one all the same; its map says which of its objects asked for what.
    if(link_no_cxx_runtime_${target})
        file(STRINGS ${link_map_${target}} runtimes
            REGEX "^(LOAD )?[^ (]*/lib(stdc\\+\\+|supc\\+\\+|gcc_eh)\\.(a|so)")
        if(runtimes)
            list(GET runtimes 0 runtime)
            message(FATAL_ERROR "${link_shipped_as_${target}} is built to need no C++ "
                "runtime, and its link names one: ${runtime}. ${link_map_${target}}, "
                "under \"Archive member included to satisfy reference by file (symbol)\", "
                "says what asked for it")
        endif()
    endif()
endforeach()
list(REMOVE_DUPLICATES all_files)
extremes_debian_packages(owners ${all_files})
find_program(dpkg_query dpkg-query)
foreach(file IN LISTS all_files)
    list(POP_FRONT owners_PACKAGES qualified)
    list(POP_FRONT owners_VERSIONS version)
    if(qualified STREQUAL "unknown")
        if(dpkg_query)
            message(FATAL_ERROR "${file}, linked in, is in no Debian package: "
                "its licence and notices are unknown")
        endif()
        message(WARNING "no dpkg-query: the notices cannot name where ${file}, linked in, came from")
        continue()
    endif()
    # The package without its architecture, as its folder in /usr/share/doc
    # names it; its architecture and its source package.
    string(REGEX REPLACE ":.*" "" package ${qualified})
    set(debian_PACKAGE_OF_${file} ${package})
    if(NOT DEFINED debian_${package}_VERSION)
        set(debian_${package}_VERSION ${version})
        execute_process(COMMAND ${dpkg_query} --show
                "--showformat=\${Architecture}\n\${source:Package}\n\${source:Version}" -- ${qualified}
            OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" fields "${fields}")
        list(POP_FRONT fields debian_${package}_ARCHITECTURE debian_${package}_SOURCE
            debian_${package}_SOURCE_VERSION)
        set(debian_${package}_COPYRIGHT /usr/share/doc/${package}/copyright)
    endif()
endforeach()

# Each package's kind, and what each target took from which package.
set(packages "")
foreach(target IN LISTS link_targets)
    set(packages_${target} "")
    foreach(file IN LISTS files_${target})
        set(package ${debian_PACKAGE_OF_${file}})
        if(package)
            list(APPEND packages_${target} ${package})
            list(APPEND files_${target}_${package} ${file})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES packages_${target})
    list(APPEND packages ${packages_${target}})
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
foreach(package IN LISTS packages)
    foreach(kind IN LISTS kinds)
        if(debian_${package}_SOURCE MATCHES "${${kind}_sources}")
            set(kind_of_${package} ${kind})
        endif()
    endforeach()
    if(NOT kind_of_${package})
        message(FATAL_ERROR "the link takes code from ${package} (source package "
            "${debian_${package}_SOURCE}), whose licence ${CMAKE_CURRENT_LIST_FILE} does not know")
    endif()
endforeach()

# What the bills of materials read: each target's file and build ID, and
# what it took from which package.
set(description "# Written by cmake/scripts/linked_code.cmake: what each binary links in.\n")
foreach(target IN LISTS link_targets)
    set(build_id "")
    if(READELF)
        execute_process(COMMAND ${READELF} --notes ${link_file_${target}}
            OUTPUT_VARIABLE notes ERROR_QUIET)
        if(notes MATCHES "Build ID: ([0-9a-f]+)")
            set(build_id ${CMAKE_MATCH_1})
        endif()
    endif()
    get_filename_component(name ${link_file_${target}} NAME)
    string(APPEND description "list(APPEND linked_targets ${target})
set(linked_${target}_name [[${name}]])
set(linked_${target}_build_id [[${build_id}]])
set(linked_${target}_packages [[${packages_${target}}]])\n")
endforeach()
foreach(package IN LISTS packages)
    set(kind ${kind_of_${package}})
    string(APPEND description "set(linked_${package}_name [[${${kind}_name}]])
set(linked_${package}_licence [[${${kind}_licence}]])\n")
    foreach(field IN ITEMS VERSION ARCHITECTURE SOURCE SOURCE_VERSION COPYRIGHT)
        string(TOLOWER ${field} lower)
        string(APPEND description
            "set(linked_${package}_${lower} [[${debian_${package}_${field}}]])\n")
    endforeach()
endforeach()
file(WRITE ${OUTPUT}/linked_code.cmake "${description}")

# The notices: for each package, what it is, which binaries contain it,
# where its source is; then its copyright file whole.
set(notices_dir ${OUTPUT}/notices)
file(REMOVE_RECURSE ${notices_dir})
file(MAKE_DIRECTORY ${notices_dir})
set(text "Notices of the code of others in ${PROJECT} ${VERSION}

${PROJECT} itself is under the MIT licence (LICENSE beside this file). Its
binaries also contain code of others, linked in when they were built: each
part is named below, with the Debian package that it came from, its
source and its copyright file, as their licences ask of whoever ships it;
then the texts of the licences that those copyright files refer to.
")
set(referred "")
set(none TRUE)
foreach(package IN LISTS packages)
    set(in "")
    foreach(target IN LISTS link_targets)
        if(link_notices_${target} AND package IN_LIST packages_${target})
            list(APPEND in ${link_shipped_as_${target}})
        endif()
    endforeach()
    if(NOT in)
        continue()
    endif()
    set(none FALSE)
    set(kind ${kind_of_${package}})
    set(version ${debian_${package}_VERSION})
    set(source ${debian_${package}_SOURCE})
    set(source_version ${debian_${package}_SOURCE_VERSION})
    # The upstream version: Debian's, less its epoch and revision.
    string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" upstream ${version})
    list(JOIN in ", " in)
    string(APPEND text "
== ${${kind}_name} ${upstream}, from Debian's ${package} ${version}

Contained in: ${in}
Licence: ${${kind}_licence}
Debian package: ${package} ${version}
    (its files that were linked in are listed below)
Corresponding source: Debian's source package ${source} ${source_version},
    `apt-get source ${source}=${source_version}` or
    https://snapshot.debian.org/package/${source}/${source_version}/

These contain ${${kind}_says}.
")
    if(kind STREQUAL "glibc")
        string(APPEND text "
${PROJECT}'s own source, under the MIT licence, lets anyone link what
contains it again with another version of the GNU C Library, modified or
not: build it from that source, as its README says, where that C library
is the one installed.
")
    endif()
    set(linked "")
    foreach(target IN LISTS link_targets)
        if(link_notices_${target})
            list(APPEND linked ${files_${target}_${package}})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES linked)
    list(SORT linked)
    list(JOIN linked "\n    " linked)
    string(APPEND text "\nLinked in from:\n    ${linked}\n")
    set(copyright ${debian_${package}_COPYRIGHT})
    if(EXISTS ${copyright})
        file(READ ${copyright} copying)
        string(APPEND text "\n-- ${copyright}\n\n${copying}")
        string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]"
            licences "${copying}")
        list(APPEND referred ${licences})
    endif()
endforeach()
if(none)
    string(APPEND text "\nNone: nothing of others' code is linked in.\n")
endif()
# The licences' texts that the copyright files refer to, whole, each once
# (GPL is a link to GPL-3, say).
set(texts "")
foreach(licence IN LISTS referred)
    if(EXISTS ${licence})
        file(REAL_PATH ${licence} licence)
        list(APPEND texts ${licence})
    endif()
endforeach()
list(REMOVE_DUPLICATES texts)
list(SORT texts)
foreach(licence IN LISTS texts)
    file(READ ${licence} licence_text)
    string(APPEND text "\n== ${licence}\n\n${licence_text}")
endforeach()
file(WRITE ${notices_dir}/NOTICES "${text}")
