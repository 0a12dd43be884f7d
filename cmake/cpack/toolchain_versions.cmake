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

# The package whose file PATH is, by OUTPUT, what `dpkg-query --search`
# printed for it and others, into RESULT: "" where no package's is.
# OUTPUT's lines are of these kinds:
#   <package>[:<arch>][, <package>...]: <path>   the packages that list it
#   diversion by <package> from: <path>           <package>'s file is there,
#   diversion by <package> to: <moved>            and the others' is here
#   local diversion from: <path>, ... to: <moved> the administrator's
# A diverted path holds the diverting package's file, whatever the lists
# say; the path it was moved to holds that of another package that lists
# the original path, which RESULT_FROM names for the caller to look up
# where OUTPUT does not say (it is otherwise empty). Of several packages
# that list a path (one of each architecture), the first.
function(extremes_owner_in_search output path result)
    string(REGEX REPLACE "\n$" "" output "${output}")
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(diverter "")
    set(moved_from "")
    set(owners_of_path "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^diversion by ([^ ]+) from: (.*)$")
            set(by ${CMAKE_MATCH_1})
            set(from ${CMAKE_MATCH_2})
            if(from STREQUAL path)
                set(diverter ${by})
            endif()
        elseif(line MATCHES "^diversion by ([^ ]+) to: (.*)$")
            if(CMAKE_MATCH_2 STREQUAL path AND by STREQUAL CMAKE_MATCH_1)
                set(moved_from ${from})
                set(moved_by ${by})
            endif()
        elseif(line MATCHES "^local diversion (from|to): (.*)$")
            if(CMAKE_MATCH_2 STREQUAL path)
                # The administrator's own file, or one of theirs moved.
                set(diverter "-")
            endif()
        elseif(line MATCHES "^([^/]+): (/.*)$")
            set(listed ${CMAKE_MATCH_2})
            string(REPLACE ", " ";" packages "${CMAKE_MATCH_1}")
            list(FILTER packages INCLUDE REGEX "^[a-z0-9][a-z0-9+.-]+(:[a-z0-9-]+)?$")
            if(listed STREQUAL path)
                set(owners_of_path ${packages})
            endif()
            set(owners_of_${listed} ${packages})
        endif()
    endforeach()
    set(owner "")
    set(lookup "")
    if(diverter STREQUAL "-")
    elseif(diverter)
        set(owner ${diverter})
    elseif(moved_from)
        set(others ${owners_of_${moved_from}})
        list(FILTER others EXCLUDE REGEX "^${moved_by}(:.*)?$")
        if(others)
            list(GET others 0 owner)
        elseif(NOT DEFINED owners_of_${moved_from})
            set(lookup ${moved_from})
        endif()
    elseif(owners_of_path)
        list(GET owners_of_path 0 owner)
    endif()
    set(${result} "${owner}" PARENT_SCOPE)
    set(${result}_FROM "${lookup}" PARENT_SCOPE)
endfunction()

# The forms under which dpkg may list the file at REAL, into RESULT: where
# its package put it, with or without /usr on a merged system.
function(extremes_listed_forms real result)
    string(REGEX REPLACE "^/usr/" "/" short "${real}")
    set(forms ${real} ${short} /usr${short})
    list(REMOVE_DUPLICATES forms)
    set(${result} ${forms} PARENT_SCOPE)
endfunction()

# The package whose file REAL is, of the forms under which dpkg lists it,
# by OUTPUT, into RESULT; RESULT_FROM as for extremes_owner_in_search.
function(extremes_owner_of_forms output real result)
    extremes_listed_forms("${real}" forms)
    set(owner "")
    set(lookup "")
    foreach(form IN LISTS forms)
        extremes_owner_in_search("${output}" ${form} owner)
        if(owner OR owner_FROM)
            set(lookup "${owner_FROM}")
            break()
        endif()
    endforeach()
    set(${result} "${owner}" PARENT_SCOPE)
    set(${result}_FROM "${lookup}" PARENT_SCOPE)
endfunction()

# For each of the files after PREFIX, in order, its package and version in
# PREFIX_PACKAGES and PREFIX_VERSIONS, asking dpkg-query a few times in
# all; "unknown" for both where no package's file it is, and nothing fails.
function(extremes_debian_packages prefix)
    find_program(EXTREMES_DPKG_QUERY dpkg-query)
    set(reals "")
    set(candidates "")
    foreach(file IN LISTS ARGN)
        set(real "")
        if(EXISTS "${file}")
            file(REAL_PATH "${file}" real)
            extremes_listed_forms(${real} forms)
            list(APPEND candidates ${forms})
        endif()
        list(APPEND reals "${real}")
    endforeach()
    set(output "")
    if(EXTREMES_DPKG_QUERY AND candidates)
        list(REMOVE_DUPLICATES candidates)
        # It fails where one of them is no package's, and says the others.
        execute_process(COMMAND ${EXTREMES_DPKG_QUERY} --search ${candidates}
            OUTPUT_VARIABLE output ERROR_QUIET)
        # A file that a diversion moved is its original path's.
        set(originals "")
        foreach(real IN LISTS reals)
            if(real)
                extremes_owner_of_forms("${output}" ${real} owner)
                list(APPEND originals ${owner_FROM})
            endif()
        endforeach()
        if(originals)
            execute_process(COMMAND ${EXTREMES_DPKG_QUERY} --search ${originals}
                OUTPUT_VARIABLE more ERROR_QUIET)
            string(APPEND output "\n${more}")
        endif()
    endif()
    set(packages "")
    set(versions "")
    foreach(real IN LISTS reals)
        set(package "")
        if(real)
            extremes_owner_of_forms("${output}" ${real} package)
        endif()
        set(version "")
        if(package)
            # Nothing where dpkg knows no such package.
            execute_process(COMMAND ${EXTREMES_DPKG_QUERY} --show --showformat=\${Version}
                    -- ${package}
                OUTPUT_VARIABLE version ERROR_QUIET)
        endif()
        if(NOT package OR NOT version)
            set(package unknown)
            set(version unknown)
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
