# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages: the record of what made them,
# <package>.buildinfo beside them, in the manner of Debian's .buildinfo:
# each part of the toolchain with its file and the Debian package and
# version it came from (toolchain_versions.cmake), or "not from a package"
# with what the tool says of its version, those packages once
# each, and SOURCE_DATE_EPOCH, the time inside the packages. The same record
# gives the same bytes; it holds no path of the build's own, so that builds
# in other folders have the same record too.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_versions.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/artefacts.cmake)
set(windows "")
if(CPACK_EXTREMES_HOST MATCHES "^Windows")
    set(windows WINDOWS)
endif()
set(tools "")
foreach(tool IN ITEMS archiver=${CPACK_EXTREMES_AR} objcopy=${CPACK_EXTREMES_OBJCOPY}
        strip=${CPACK_EXTREMES_STRIP})
    if(tool MATCHES "=.")
        list(APPEND tools ${tool})
    endif()
endforeach()
# What makes the packages of the platform, whichever generator runs, so
# that every generator writes the same record.
set(packers tar gzip)
if(windows)
    list(APPEND packers zip makensis)
elseif(CPACK_EXTREMES_HOST MATCHES "^Linux")
    list(APPEND packers dpkg-shlibdeps)
endif()
foreach(program IN LISTS packers)
    find_program(path NAMES ${program} NO_CACHE)
    string(REPLACE "-" "_" role ${program})
    if(path)
        list(APPEND tools ${role}=${path})
    endif()
    unset(path)
endforeach()
set(cxx "")
if(CPACK_EXTREMES_CXX_COMPILER)
    set(cxx CXX_COMPILER ${CPACK_EXTREMES_CXX_COMPILER})
endif()
extremes_toolchain(toolchain C_COMPILER ${CPACK_EXTREMES_C_COMPILER} ${cxx} ${windows}
    TOOLS ${tools})

set(record "Format: 1.0
Source: ${CPACK_PACKAGE_NAME}
Version: ${CPACK_EXTREMES_PACKAGE_VERSION}
Host: ${CPACK_EXTREMES_HOST}
Build-Type: ${CPACK_EXTREMES_BUILD_TYPE}
Toolchain:
")
set(packages "")
foreach(role IN LISTS toolchain_ROLES)
    set(package ${toolchain_${role}_PACKAGE})
    set(version ${toolchain_${role}_VERSION})
    if(NOT package STREQUAL "unknown")
        set(owner "${package} (= ${version})")
        list(APPEND packages "${owner}")
    else()
        # A tool of the builder's own (below /usr/local, say, or off
        # Debian): what it says of itself, where it is a program.
        set(owner "not from a package")
        set(said "")
        if(NOT role MATCHES "_library$|^compiler_runtime$" AND EXISTS "${toolchain_${role}_PATH}")
            execute_process(COMMAND ${toolchain_${role}_PATH} --version
                OUTPUT_VARIABLE said ERROR_QUIET TIMEOUT 10)
            string(REGEX MATCH "^[^\n]*[^\n ]" said "${said}")
        endif()
        if(said)
            string(APPEND owner " (--version: ${said})")
        endif()
    endif()
    string(APPEND record " ${role}: ${toolchain_${role}_PATH}, ${owner}\n")
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
list(JOIN packages ",\n " packages)
if(NOT packages)
    set(packages unknown)
endif()
string(APPEND record "Installed-Build-Depends:
 ${packages}
Environment:
 SOURCE_DATE_EPOCH=\"$ENV{SOURCE_DATE_EPOCH}\"
")
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.buildinfo "${record}")
extremes_artefact(${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.buildinfo)
