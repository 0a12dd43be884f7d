# SPDX-License-Identifier: MIT
# Run by cpack once it has installed each component for the installer,
# before NSIS packs them: the installer's NOTICES are the zip's and those
# of NSIS, whose stub, LZMA decompressor and plug-ins the installer itself
# is made of: where its source is, and its Debian copyright file, with the
# texts of its licences (zlib's, and the Common Public License of the LZMA
# decompressor, which asks whoever ships it in object code to disclaim the
# warranty and say where the source is).
find_program(makensis NAMES ${CPACK_NSIS_EXECUTABLE} makensis REQUIRED)
execute_process(COMMAND ${makensis} -HDRINFO OUTPUT_VARIABLE defines ERROR_QUIET)
if(NOT defines MATCHES "NSISDIR=([^,\n]+)")
    message(FATAL_ERROR "makensis -HDRINFO names no NSISDIR: the installer's notices cannot name it")
endif()
set(nsis_dir ${CMAKE_MATCH_1})
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_versions.cmake)
extremes_debian_package(${nsis_dir}/Stubs package version)
string(REGEX REPLACE ":.*" "" package ${package})
set(copyright /usr/share/doc/${package}/copyright)
if(package STREQUAL "unknown" OR NOT EXISTS ${copyright})
    message(FATAL_ERROR "${nsis_dir}, whose stub the installer is, is in no Debian package "
        "with a copyright file: the installer's notices cannot give NSIS's licences")
endif()
execute_process(COMMAND dpkg-query --show "--showformat=\${source:Package} \${source:Version}"
        -- ${package}
    OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE " " ";" source "${source}")
list(GET source 0 source_package)
list(GET source 1 source_version)
file(READ ${copyright} licences)
set(notice "

The installer
=============

This installer is a program of NSIS, the Nullsoft Scriptable Install
System: its stub, its LZMA decompressor and its plug-ins, from the Debian
package ${package} ${version}.
NSIS is provided 'as-is', without any express or implied warranty; its
LZMA decompressor is under the Common Public License, version 1.0, and is
likewise provided without warranty of any kind, and its contributors
disclaim all liability for damages. Their
source is Debian's source package ${source_package} ${source_version}, at
https://sources.debian.org/src/${source_package}/${source_version}/ and
in Debian's archive (apt-get source ${source_package}=${source_version}).
Debian's copyright file of ${package}, with the texts of those licences:

${licences}")
file(GLOB notices ${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/extremes/NOTICES)
if(NOT notices)
    message(FATAL_ERROR "the installer holds no NOTICES to add NSIS's to")
endif()
foreach(file IN LISTS notices)
    file(APPEND ${file} "${notice}")
endforeach()
