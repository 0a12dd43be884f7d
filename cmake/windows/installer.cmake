# SPDX-License-Identifier: MIT
# The Windows packages: beside the zip, a 64-bit installer made with NSIS
# from the template NSIS.template.in here, extremes-<version>-win64.exe. The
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
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_EXECUTABLE makensis)
# One name for every version, so that a newer one replaces an older one.
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
set(CPACK_NSIS_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_NSIS_DISPLAY_NAME ${PROJECT_NAME})
set(CPACK_EXTREMES_COPYRIGHT ${EXTREMES_COPYRIGHT})
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE CPACK_EXTREMES_LICENCE LIMIT_COUNT 1)

include(CPackComponent)
cpack_add_component(program DISPLAY_NAME "extremes" REQUIRED
    DESCRIPTION "The program extremes.exe, on PATH")
cpack_add_component(licence HIDDEN REQUIRED)
cpack_add_component(runtime DISPLAY_NAME "Library" DISABLED
    DESCRIPTION "The library extremes.dll, for programs that load it")
cpack_add_component(development DISPLAY_NAME "Development files" DISABLED DEPENDS runtime
    DESCRIPTION "The header extremes.h, the static library and the import libraries for MinGW and Visual Studio, with packages for CMake and pkg-config")

# The installer's own tool for PATH, which is not installed.
add_executable(path_entry ${CMAKE_CURRENT_LIST_DIR}/path_entry.cpp)
target_compile_features(path_entry PRIVATE cxx_std_20)
target_link_options(path_entry PRIVATE -municode)
set_target_properties(path_entry PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/installer)
# Stripped when linked in every configuration: no debug archive holds it.
target_link_options(path_entry PRIVATE -s)
extremes_enable_warnings(path_entry)
extremes_disable_exceptions(path_entry)
extremes_add_file_properties(path_entry path_entry.exe
    "Puts a folder on PATH, or takes it off, for the extremes installer" MANIFEST)
set(CPACK_EXTREMES_PATH_ENTRY ${PROJECT_BINARY_DIR}/installer/path_entry.exe)
