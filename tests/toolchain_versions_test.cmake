# SPDX-License-Identifier: MIT
# Checks cmake/cpack/toolchain_versions.cmake: the Debian package and
# version of a file by its real path, wherever a merged /usr lists it, and
# "unknown" where no package owns it or there is no dpkg-query:
#
#   cmake -DWORK=<an empty folder> -P toolchain_versions_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/cpack/toolchain_versions.cmake)
set(failures "")
function(expect what package version expected_package expected_version)
    if(NOT package STREQUAL expected_package OR NOT version STREQUAL expected_version)
        string(REPLACE ";" "," said "${package} ${version}, not ${expected_package} ${expected_version}")
        list(APPEND failures "${what}: ${said}")
        set(failures ${failures} PARENT_SCOPE)
    endif()
endfunction()

if(OFF_DEBIAN)
    # Run again by itself below, on a PATH without dpkg-query: a script
    # finds programs on PATH alone.
    extremes_debian_package(${CMAKE_COMMAND} package version)
    expect("without dpkg-query" "${package}" "${version}" unknown unknown)
    set(dpkg_query "")
else()
    find_program(dpkg_query dpkg-query)
    file(MAKE_DIRECTORY ${WORK}/empty)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK}/empty
            ${CMAKE_COMMAND} -DWORK=${WORK} -DOFF_DEBIAN=ON -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(APPEND failures "off Debian: ${status}")
    endif()
endif()
if(dpkg_query)
    # A program through a symbolic link, and one that dpkg lists below
    # /bin on a merged /usr, as Debian 12 lists gzip: each its owner's.
    foreach(program IN ITEMS ${CMAKE_COMMAND} /usr/bin/gzip)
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
    extremes_debian_packages(some /usr/bin/gzip ${WORK}/unowned ${WORK}/missing)
    list(GET some_PACKAGES 0 gzip)
    expect("several" "${some_PACKAGES}" "${some_VERSIONS}"
        "${gzip};unknown;unknown" "${version};unknown;unknown")
elseif(NOT OFF_DEBIAN)
    message(STATUS "no dpkg-query: only a system without it checked")
endif()


if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "toolchain_versions.cmake says:\n  ${failures}")
endif()
