# SPDX-License-Identifier: MIT
# Checks cmake/cpack/toolchain_versions.cmake: the Debian package and
# version of a file by its real path, wherever a merged /usr lists it, and
# "unknown" where no package owns it or there is no dpkg-query, and what
# dpkg-query's search says of a file, diversions and all:
#
#   cmake -DWORK=<an empty folder> -P toolchain_versions_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/cpack/toolchain_versions.cmake)
set(failures "")
function(expect what package version expected_package expected_version)
    if(NOT package STREQUAL expected_package OR NOT version STREQUAL expected_version)
        string(REPLACE ";" "," said "${package} ${version}, not ${expected_package} ${expected_version}")
        list(APPEND failures "${what}: ${said}")
        set(failures ${failures} PARENT_SCOPE)
    endif()
endfunction()

# What `dpkg-query --search` says, the path asked about, and the package
# whose file that path is ("" for none) and the original path of a moved
# file where the output does not say its owner. The diversions are those
# that binutils-multiarch makes of the single-target tools.
set(ar /usr/bin/x86_64-linux-gnu-ar)
set(multiarch "diversion by binutils-multiarch from: ${ar}
diversion by binutils-multiarch to: ${ar}.single")
set(searches
    "gzip: /bin/gzip" /bin/gzip gzip ""
    "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"
        /usr/lib/x86_64-linux-gnu/libc.a libc6-dev:amd64 ""
    "libstdc++-12-dev:amd64: /usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a"
        /usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a libstdc++-12-dev:amd64 ""
    "libc6:amd64, libc6:i386: /usr/share/doc/libc6" /usr/share/doc/libc6 libc6:amd64 ""
    "gzip: /bin/gzip\ntar: /bin/tar\n" /bin/tar tar ""
    # A diverted path holds the diverting package's file.
    "${multiarch}\nbinutils-multiarch, binutils-x86-64-linux-gnu: ${ar}" ${ar}
        binutils-multiarch ""
    "${multiarch}\nbinutils-x86-64-linux-gnu: ${ar}" ${ar} binutils-multiarch ""
    # The path it was moved to holds the other package's.
    "${multiarch}\nbinutils-multiarch, binutils-x86-64-linux-gnu: ${ar}" ${ar}.single
        binutils-x86-64-linux-gnu ""
    "${multiarch}" ${ar}.single "" ${ar}
    "local diversion from: /etc/a.cnf\nlocal diversion to: /etc/a.cnf.distrib\nbase: /etc/a.cnf"
        /etc/a.cnf "" ""
    "local diversion from: /etc/a.cnf\nlocal diversion to: /etc/a.cnf.distrib" /etc/a.cnf.distrib
        "" ""
    # No package's: a tool below /usr/local, or a path that another's
    # begins with.
    "" /usr/local/bin/cc "" ""
    "gzip: /bin/gzip.orig" /bin/gzip "" ""
    "gzip: /bin/gzip" /bin/gzip.orig "" "")
while(searches)
    list(POP_FRONT searches output path expected expected_from)
    string(REPLACE "\\n" "\n" output "${output}")
    extremes_owner_in_search("${output}" ${path} owner)
    expect("${path} in \"${output}\"" "${owner}" "${owner_FROM}" "${expected}" "${expected_from}")
endwhile()

if(OFF_DEBIAN)
    # Run again by itself below, on a PATH without dpkg-query: a script
    # finds programs on PATH alone.
    extremes_debian_package(${CMAKE_COMMAND} package version)
    expect("without dpkg-query" "${package}" "${version}" unknown unknown)
    set(dpkg_query "")
elseif(FAKE_DPKG)
    # Run again by itself below, with the dpkg-query written there: a
    # diverted file, the diverted package's file where it was moved to,
    # and one whose package has no version to show.
    extremes_debian_packages(faked ${WORK}/diverted ${WORK}/moved ${WORK}/unversioned)
    expect("diversions, and a package without a version" "${faked_PACKAGES}"
        "${faked_VERSIONS}" "binutils-multiarch;binutils-x86-64-linux-gnu;unknown"
        "2.40-2;2.40-1;unknown")
    set(dpkg_query "")
else()
    find_program(dpkg_query dpkg-query)
    file(REMOVE_RECURSE ${WORK})
    file(MAKE_DIRECTORY ${WORK}/empty)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK}/empty
            ${CMAKE_COMMAND} -DWORK=${WORK} -DOFF_DEBIAN=ON -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(APPEND failures "off Debian: ${status}")
    endif()
    foreach(name IN ITEMS diverted moved unversioned)
        file(WRITE ${WORK}/${name} "")
    endforeach()
    # dpkg-query's own lines for each, and a failure for the package that
    # it knows no version of.
    file(WRITE ${WORK}/fake/dpkg-query [=[#!/bin/sh
if [ "$1" = --search ]; then
    shift
    for path; do
        case $path in
        */diverted)
            echo "diversion by binutils-multiarch from: $path"
            echo "diversion by binutils-multiarch to: $path.single"
            echo "binutils-multiarch, binutils-x86-64-linux-gnu: $path" ;;
        */moved)
            echo "diversion by binutils-multiarch from: @WORK@/original"
            echo "diversion by binutils-multiarch to: $path" ;;
        */original)
            echo "diversion by binutils-multiarch from: $path"
            echo "diversion by binutils-multiarch to: @WORK@/moved"
            echo "binutils-multiarch, binutils-x86-64-linux-gnu: $path" ;;
        */unversioned)
            echo "gone: $path" ;;
        esac
    done
    exit 1
fi
for argument; do package=$argument; done
case $package in
binutils-multiarch) printf 2.40-2 ;;
binutils-x86-64-linux-gnu) printf 2.40-1 ;;
*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
esac
]=])
    file(READ ${WORK}/fake/dpkg-query script)
    string(REPLACE "@WORK@" "${WORK}" script "${script}")
    file(WRITE ${WORK}/fake/dpkg-query "${script}")
    file(CHMOD ${WORK}/fake/dpkg-query FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK}/fake
            ${CMAKE_COMMAND} -DWORK=${WORK} -DFAKE_DPKG=ON -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(APPEND failures "a dpkg-query that says diversions: ${status}")
    endif()
endif()
if(dpkg_query)
    # A program through a symbolic link, and one that dpkg lists below
    # /bin on a merged /usr, as Debian 12 lists gzip: each its owner's.
    file(CREATE_LINK /usr/bin/gzip ${WORK}/link SYMBOLIC)
    foreach(program IN ITEMS ${WORK}/link /usr/bin/gzip ${CMAKE_COMMAND})
        file(REAL_PATH ${program} real)
        string(REGEX REPLACE "^/usr/" "/" short ${real})
        execute_process(COMMAND ${dpkg_query} --search ${real} ${short}
            OUTPUT_VARIABLE owner ERROR_QUIET)
        string(REGEX MATCH "^[^:,]+" owner "${owner}")
        execute_process(COMMAND ${dpkg_query} --show --showformat=\${Version} ${owner}
            OUTPUT_VARIABLE version)
        extremes_debian_package(${program} package said)
        expect(${program} "${package}" "${said}" "${owner}" "${version}")
    endforeach()
    # Several at once, in order, one of them owned by no package.
    file(WRITE ${WORK}/unowned "")
    extremes_debian_package(/usr/bin/gzip gzip gzip_version)
    extremes_debian_package(${CMAKE_COMMAND} cmake cmake_version)
    extremes_debian_packages(some /usr/bin/gzip ${WORK}/unowned ${CMAKE_COMMAND} ${WORK}/missing)
    expect("several" "${some_PACKAGES}" "${some_VERSIONS}"
        "${gzip};unknown;${cmake};unknown" "${gzip_version};unknown;${cmake_version};unknown")
elseif(NOT OFF_DEBIAN AND NOT FAKE_DPKG)
    message(STATUS "no dpkg-query: only a system without it checked")
endif()


if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "toolchain_versions.cmake says:\n  ${failures}")
endif()
