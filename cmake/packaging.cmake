# SPDX-License-Identifier: MIT
# The packages that CPack makes of what is installed: an archive of it all,
# extremes-<version>-Linux.tar.gz or extremes-<version>-win64.zip, and, for
# `cpack -G DEB` on Debian, one package for each component.
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_VENDOR ${EXTREMES_VENDOR})
set(CPACK_PACKAGE_CONTACT "${EXTREMES_VENDOR} <extremes@example.org>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # extremes-<version>-Linux-aarch64.tar.gz, say, beside the x86-64 one.
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
elseif(WIN32)
    set(CPACK_SYSTEM_NAME win64)
else()
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
endif()
# The packages carry the changelog's version, <version>~dev between
# releases (cmake/version.cmake), in their names, Debian's fields, their
# bills and the installer's uninstall entry. What they hold, and Windows'
# version resources (the binaries' and the installer's VIProductVersion),
# which take only numbers, say the project's.
set(CPACK_DEBIAN_PACKAGE_VERSION ${EXTREMES_PACKAGE_VERSION})
# The name of every package but the Debian ones, less its suffix:
# extremes-<version>-Linux, extremes-<version>-win64. The tests take it here.
set(EXTREMES_PACKAGE_FILE_NAME ${PROJECT_NAME}-${EXTREMES_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_FILE_NAME ${EXTREMES_PACKAGE_FILE_NAME})

list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/permissions.cmake)
# What the scripts that cpack runs read (cmake/cpack/): the version that the
# packages carry, and what the build record names.
set(CPACK_EXTREMES_PACKAGE_VERSION ${EXTREMES_PACKAGE_VERSION})
# The same as the installer's downgrade check orders it, in numbers alone:
# <version>~dev before <version>, as Debian orders them.
if(EXTREMES_RELEASED)
    set(CPACK_EXTREMES_VERSION_ORDER ${PROJECT_VERSION}.1)
else()
    set(CPACK_EXTREMES_VERSION_ORDER ${PROJECT_VERSION}.0)
endif()
set(CPACK_EXTREMES_HOST "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_EXTREMES_BUILD_TYPE ${CMAKE_BUILD_TYPE})
set(CPACK_EXTREMES_C_COMPILER ${CMAKE_C_COMPILER})
set(CPACK_EXTREMES_CXX_COMPILER ${CMAKE_CXX_COMPILER})
set(CPACK_EXTREMES_AR ${CMAKE_AR})
set(CPACK_EXTREMES_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_EXTREMES_STRIP ${CMAKE_STRIP})
# The tree that a released version's packages must be the release's of.
set(CPACK_EXTREMES_TREE ${PROJECT_SOURCE_DIR})
# What else makes shipped bytes, for the record: the import library's
# maker, and the options that change what is built, the toolchain file by
# its path in the source tree.
set(CPACK_EXTREMES_DLLTOOL "${EXTREMES_DLLTOOL}")
set(toolchain "")
if(CMAKE_TOOLCHAIN_FILE)
    file(RELATIVE_PATH toolchain ${PROJECT_SOURCE_DIR} ${CMAKE_TOOLCHAIN_FILE})
endif()
# The configure preset, which every preset passes by its name; none for a
# build configured by hand.
set(EXTREMES_PRESET "" CACHE STRING "The configure preset that this build was made with, for the build record (CMakePresets.json sets it)")
set(CPACK_EXTREMES_PRESET "${EXTREMES_PRESET}")
set(CPACK_EXTREMES_OPTIONS "EXTREMES_HARDENING=${EXTREMES_HARDENING}"
    "CMAKE_TOOLCHAIN_FILE=${toolchain}" "CMAKE_C_FLAGS=${CMAKE_C_FLAGS}"
    "CMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}" "CMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
    "CMAKE_SHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS}")
if(UNIX AND NOT CMAKE_CROSSCOMPILING)
    # The source archive, once, from the native build
    # (cmake/cpack/source_archive.cmake).
    set(CPACK_EXTREMES_SOURCE_DIR ${PROJECT_SOURCE_DIR})
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack/generators.cmake)
if(UNIX AND EXTREMES_MUSL_MISSING)
    # No archive without its program (src/CMakeLists.txt): cpack says why.
    set(CPACK_EXTREMES_ARCHIVE_MISSING "the archive's program needs musl: ${EXTREMES_MUSL_MISSING}")
elseif(UNIX)
    # What the archive holds (cmake/install.cmake).
    set(CPACK_EXTREMES_ARCHIVE_PROJECT "${PROJECT_BINARY_DIR};extremes;archive;/")
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include(cmake/debian/packages.cmake)
elseif(MINGW)
    # The binaries as linked, for the debug archive beside the zip
    # (cmake/debug_info.cmake).
    set(CPACK_EXTREMES_DEBUG_DIR ${PROJECT_BINARY_DIR}/debug)
endif()

include(cmake/reproducible.cmake)
if(WIN32)
    include(cmake/windows/installer.cmake)
endif()
# The notices and bills of materials of what the binaries link in.
include(cmake/linked_code.cmake)
if(WIN32)
    include(cmake/authenticode.cmake)
endif()

include(CPack)
