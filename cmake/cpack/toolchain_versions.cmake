# SPDX-License-Identifier: MIT
# What made the packages, and the Debian package and version of each part,
# for the build record and whatever else names them: included by the
# scripts that cpack runs, and usable at configure time alike.
#
# extremes_debian_package(FILE PACKAGE_VARIABLE VERSION_VARIABLE)
#   The Debian package that owns FILE (its real path, symbolic links
#   followed, with or without /usr on a merged system) and that package's
#   version, as dpkg-query knows them: "unknown" for both where there is no
#   dpkg-query, as off Debian, or no package owns the file.
# extremes_debian_packages(PREFIX FILE...)
#   The same for several files at once, in PREFIX_PACKAGES and
#   PREFIX_VERSIONS, in the order of the files.
#
# extremes_toolchain(PREFIX C_COMPILER <cc> [CXX_COMPILER <c++>]
#                    [WINDOWS] [TOOLS <role>=<path>...])
#   The parts of the toolchain: PREFIX_ROLES lists them (c_compiler,
#   c_compiler_proper, cxx_compiler, cxx_compiler_proper, linker,
#   c_library, cxx_library, compiler_runtime, cmake, and each role of
#   TOOLS), and PREFIX_<role>_PATH, _PACKAGE and _VERSION say each one's
#   file, package and version. The compilers are asked where their own
#   parts are; the C library is mingw-w64's with WINDOWS, the system's
#   otherwise.

# For each of the files after PREFIX, in order, its package and version in
# PREFIX_PACKAGES and PREFIX_VERSIONS, asking dpkg-query twice in all.
function(extremes_debian_packages prefix)
    find_program(EXTREMES_DPKG_QUERY dpkg-query)
    set(reals "")
    set(candidates "")
    foreach(file IN LISTS ARGN)
        set(real "")
        if(EXISTS "${file}")
            file(REAL_PATH "${file}" real)
            # A merged /usr lists a file where its package put it.
            string(REGEX REPLACE "^/usr/" "/" short ${real})
            list(APPEND candidates ${real} ${short} /usr${short})
        endif()
        list(APPEND reals "${real}")
    endforeach()
    set(owners "")
    if(EXTREMES_DPKG_QUERY AND candidates)
        list(REMOVE_DUPLICATES candidates)
        # "package[:arch][, other...]: path" for each file that one owns.
        execute_process(COMMAND ${EXTREMES_DPKG_QUERY} --search ${candidates}
            OUTPUT_VARIABLE owners ERROR_QUIET)
    endif()
    string(REGEX REPLACE "\n$" "" owners "${owners}")
    string(REPLACE "\n" ";" owners "${owners}")
    set(packages "")
    set(versions "")
    foreach(real IN LISTS reals)
        set(package unknown)
        string(REGEX REPLACE "^/usr/" "/" short "${real}")
        foreach(line IN LISTS owners)
            if(real AND line MATCHES "^([a-z0-9][a-z0-9+.-]*(:[a-z0-9-]+)?)[^:]*: (.*)$")
                set(owner ${CMAKE_MATCH_1})
                set(path ${CMAKE_MATCH_3})
                if(path STREQUAL real OR path STREQUAL short OR path STREQUAL "/usr${short}")
                    set(package ${owner})
                    break()
                endif()
            endif()
        endforeach()
        set(version unknown)
        if(NOT package STREQUAL "unknown")
            execute_process(COMMAND ${EXTREMES_DPKG_QUERY} --show --showformat=\${Version}
                ${package}
                OUTPUT_VARIABLE version ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
        endif()
        list(APPEND packages ${package})
        list(APPEND versions ${version})
    endforeach()
    set(${prefix}_PACKAGES ${packages} PARENT_SCOPE)
    set(${prefix}_VERSIONS ${versions} PARENT_SCOPE)
endfunction()

function(extremes_debian_package file package_variable version_variable)
    extremes_debian_packages(owner ${file})
    set(${package_variable} ${owner_PACKAGES} PARENT_SCOPE)
    set(${version_variable} ${owner_VERSIONS} PARENT_SCOPE)
endfunction()

# The file that the COMPILER says it uses for ARGUMENT (-print-prog-name=,
# -print-file-name=...), found on PATH where it names only a program.
function(extremes_compiler_says compiler argument result)
    execute_process(COMMAND ${compiler} ${argument}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(path AND NOT IS_ABSOLUTE "${path}")
        find_program(found NAMES ${path} NO_CACHE)
        set(path ${found})
    endif()
    set(${result} "${path}" PARENT_SCOPE)
endfunction()

function(extremes_toolchain prefix)
    cmake_parse_arguments(PARSE_ARGV 1 toolchain WINDOWS "C_COMPILER;CXX_COMPILER" TOOLS)
    set(c ${toolchain_C_COMPILER})
    set(cxx ${toolchain_CXX_COMPILER})
    set(c_library libc.a)
    if(toolchain_WINDOWS)
        # mingw-w64's C runtime, over Windows' own msvcrt.dll.
        set(c_library libmsvcrt.a)
    endif()
    set(roles c_compiler)
    set(c_compiler ${c})
    extremes_compiler_says(${c} -print-prog-name=cc1 c_compiler_proper)
    list(APPEND roles c_compiler_proper)
    if(cxx)
        set(cxx_compiler ${cxx})
        extremes_compiler_says(${cxx} -print-prog-name=cc1plus cxx_compiler_proper)
        extremes_compiler_says(${cxx} -print-file-name=libstdc++.a cxx_library)
        list(APPEND roles cxx_compiler cxx_compiler_proper)
    endif()
    extremes_compiler_says(${c} -print-prog-name=ld linker)
    extremes_compiler_says(${c} -print-file-name=${c_library} c_library)
    extremes_compiler_says(${c} -print-libgcc-file-name compiler_runtime)
    list(APPEND roles linker c_library)
    if(cxx)
        list(APPEND roles cxx_library)
    endif()
    list(APPEND roles compiler_runtime cmake)
    set(cmake ${CMAKE_COMMAND})
    foreach(tool IN LISTS toolchain_TOOLS)
        string(REGEX MATCH "^([a-z_]+)=(.*)$" _ "${tool}")
        list(APPEND roles ${CMAKE_MATCH_1})
        set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endforeach()
    set(files "")
    foreach(role IN LISTS roles)
        if(EXISTS "${${role}}")
            file(REAL_PATH "${${role}}" ${role})
        endif()
        list(APPEND files "${${role}}")
    endforeach()
    extremes_debian_packages(owners ${files})
    foreach(role IN LISTS roles)
        list(POP_FRONT owners_PACKAGES package)
        list(POP_FRONT owners_VERSIONS version)
        set(${prefix}_${role}_PATH "${${role}}" PARENT_SCOPE)
        set(${prefix}_${role}_PACKAGE ${package} PARENT_SCOPE)
        set(${prefix}_${role}_VERSION ${version} PARENT_SCOPE)
    endforeach()
    set(${prefix}_ROLES ${roles} PARENT_SCOPE)
endfunction()
