# SPDX-License-Identifier: MIT
# The Debian packages that `cpack -G DEB` makes, one for each component:
# extremes, libextremes<major> and libextremes-dev, with extremes-dbgsym and
# libextremes<major>-dbgsym, lintian-clean.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development runtime_dbgsym)
if(EXTREMES_BUILD_PROGRAM)
    list(PREPEND CPACK_COMPONENTS_ALL program program_dbgsym)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CMAKE_CROSSCOMPILING)
    # Debian's name for the target's processor, not the build machine's.
    execute_process(
        COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET
        COMMAND_ERROR_IS_FATAL ANY)
endif()
# Each package's description starts with a synopsis of its own, before
# which CPack would put this summary.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_PACKAGE_SOURCE extremes)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(library_package libextremes${PROJECT_VERSION_MAJOR})

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME extremes)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "least and greatest of three whole numbers
extremes asks for three whole numbers, reads them from standard input as a
comma-separated list, and answers with the least and the greatest of them,
least first.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "greatest and least of three integers - shared library
The extremes library has two C functions, maximum and minimum, that return
the greatest and the least of three int values.

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libextremes-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${library_package} (= ${EXTREMES_PACKAGE_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "greatest and least of three integers - development files
The extremes library has two C functions, maximum and minimum, that return
the greatest and the least of three int values.

This package holds what building against the library needs: the header
extremes.h, the static library, the link to the shared library, the CMake
package, the pkg-config file and the manual page.")

# The debug symbols of the program and of the shared library, each in the
# package <package>-dbgsym of Debian's own: cmake/debug_info.cmake.
foreach(component IN ITEMS program runtime)
    string(TOUPPER ${component} name)
    set(package ${CPACK_DEBIAN_${name}_PACKAGE_NAME})
    set(CPACK_DEBIAN_${name}_DBGSYM_PACKAGE_NAME ${package}-dbgsym)
    set(CPACK_DEBIAN_${name}_DBGSYM_PACKAGE_SECTION debug)
    set(CPACK_DEBIAN_${name}_DBGSYM_PACKAGE_DEPENDS "${package} (= ${EXTREMES_PACKAGE_VERSION})")
    set(CPACK_DEBIAN_${name}_DBGSYM_DESCRIPTION "debug symbols for ${package}
This package holds the debug information of the binaries in ${package},
which debuggers find by the binaries' build IDs.")
endforeach()

# The shared library's package declares its library in a shlibs file and
# has the system run ldconfig through a trigger. CPack would do the first
# only together with maintainer scripts that call ldconfig themselves, which
# Debian no longer wants; so these files are made here, and the package's
# dependencies are found at packaging time (cmake/cpack/debian_dependencies.cmake).
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
# Each function that the library exports, with the version that brought it,
# so that a caller depends on no newer library than it needs; a function
# added to the library is added here. The symbols file lists them, and
# shlibs asks for the newest of their versions.
set(library_exports maximum 2.0.0 minimum 2.0.0)
set(symbols "")
set(abi_version 0)
while(library_exports)
    list(POP_FRONT library_exports function version)
    string(APPEND symbols " ${function}@Base ${version}\n")
    if(version VERSION_GREATER abi_version)
        set(abi_version ${version})
    endif()
endwhile()
file(WRITE ${debian_dir}/shlibs
    "libextremes ${PROJECT_VERSION_MAJOR} ${library_package} (>= ${abi_version})\n")
file(WRITE ${debian_dir}/symbols
"libextremes.so.${PROJECT_VERSION_MAJOR} ${library_package} #MINVER#
* Build-Depends-Package: libextremes-dev
${symbols}")
file(WRITE ${debian_dir}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${debian_dir}/shlibs ${debian_dir}/symbols ${debian_dir}/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(GENERATE OUTPUT ${debian_dir}/library.cmake
    CONTENT "set(EXTREMES_SHARED_LIBRARY [[$<TARGET_FILE:extremes_shared>]])\n")
set(CPACK_EXTREMES_DEBIAN_DIR ${debian_dir})

# Each package's copyright file, the licence with Debian's header, and its
# changelog. They are installed only into the Debian packages: the archives
# have LICENSE instead.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(copyright_holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence " ${licence}")
file(WRITE ${debian_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: extremes

Files: *
Copyright: ${copyright_holder}
License: Expat
${licence}
")

extremes_compress(${PROJECT_SOURCE_DIR}/cmake/debian/changelog changelog)
add_custom_target(extremes_debian_changelog ALL DEPENDS ${changelog})

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} name)
    install(FILES ${debian_dir}/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${name}_PACKAGE_NAME}
        COMPONENT ${component}
        EXCLUDE_FROM_ALL)
endforeach()
