# SPDX-License-Identifier: MIT
# The Windows packages: beside the zip, a 64-bit installer made with NSIS
# from cmake/templates/NSIS.template.in, extremes-<version>-win64.exe. The
# program and the licence are always installed; the DLL, and the header
# with the libraries for building against it, are components to choose.
#
# The optimised builds are stripped when linked
# (cmake/toolchains/mingw-w64-x86_64.cmake, cmake/debug_info.cmake): strip
# at install would write the time into the PE header.
set(CPACK_STRIP_FILES OFF)
if(NOT EXTREMES_BUILD_PROGRAM)
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/file_properties.cmake)
list(APPEND CPACK_GENERATOR NSIS)
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/templates)
set(CPACK_NSIS_EXECUTABLE makensis)
# One name for every version, so that a newer one replaces an older one.
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
set(CPACK_NSIS_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_NSIS_DISPLAY_NAME ${PROJECT_NAME})
set(CPACK_EXTREMES_COPYRIGHT ${EXTREMES_COPYRIGHT})
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE CPACK_EXTREMES_LICENCE LIMIT_COUNT 1)
# Where the list of installed programs sends a user for more, and for help.
if(NOT CPACK_PACKAGE_HOMEPAGE_URL)
    set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/extremes")
endif()
set(CPACK_EXTREMES_HELP_LINK ${CPACK_PACKAGE_HOMEPAGE_URL})
# What each component installs, for the uninstaller to delete that and
# nothing else.
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/installer_files.cmake)

include(CPackComponent)
cpack_add_component(program DISPLAY_NAME "extremes" REQUIRED
    DESCRIPTION "The program extremes.exe, on PATH")
cpack_add_component(licence HIDDEN REQUIRED)
cpack_add_component(runtime DISPLAY_NAME "Library" DISABLED
    DESCRIPTION "The library extremes.dll, for programs that load it")
cpack_add_component(development DISPLAY_NAME "Development files" DISABLED DEPENDS runtime
    DESCRIPTION "The header extremes.h, the static library and the import libraries for MinGW and Visual Studio, with packages for CMake and pkg-config")

# The installer's tool for PATH, built beside its source.
add_subdirectory(${PROJECT_SOURCE_DIR}/src/installer ${PROJECT_BINARY_DIR}/src/installer)
get_target_property(path_entry_dir path_entry RUNTIME_OUTPUT_DIRECTORY)
set(CPACK_EXTREMES_PATH_ENTRY ${path_entry_dir}/path_entry.exe)
# The exit codes, which the template includes and the tests read.
set(CPACK_EXTREMES_EXIT_CODES ${CMAKE_CURRENT_LIST_DIR}/exit_codes.nsh)
