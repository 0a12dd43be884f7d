# SPDX-License-Identifier: MIT
# The Debian package that owns each of some files, with its version, its
# source package and its copyright file, as dpkg knows them. Included by
# the scripts that write what a build linked in, and by whatever records
# the tools that made a build, so that both name the same versions.
#
#   extremes_debian_packages(PREFIX FILE...)
#
# sets PREFIX_PACKAGES, the packages that own the files, sorted, each once
# and without its architecture; PREFIX_PACKAGE_OF_<file>, the package of
# each file, empty where none owns it or dpkg is absent; and, for each
# package P, PREFIX_<P>_VERSION, _ARCHITECTURE, _SOURCE, _SOURCE_VERSION and
# _COPYRIGHT (the path of its copyright file).
function(extremes_debian_packages prefix)
    set(files ${ARGN})
    set(packages "")
    foreach(file IN LISTS files)
        set(${prefix}_PACKAGE_OF_${file} "" PARENT_SCOPE)
    endforeach()
    find_program(dpkg_query dpkg-query)
    if(NOT dpkg_query OR NOT files)
        set(${prefix}_PACKAGES "" PARENT_SCOPE)
        return()
    endif()
    # A file that no package owns is an error of dpkg-query's, and no
    # answer: it is left without a package.
    execute_process(COMMAND ${dpkg_query} --search -- ${files}
        OUTPUT_VARIABLE owners ERROR_QUIET)
    string(REPLACE "\n" ";" owners "${owners}")
    set(qualified "")
    foreach(line IN LISTS owners)
        # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"; a diversion
        # says "diversion by", and a file of two packages names both.
        if(NOT line MATCHES "^([^ ,:]+(:[a-z0-9]+)?): (/.*)$")
            continue()
        endif()
        set(package ${CMAKE_MATCH_1})
        set(path ${CMAKE_MATCH_3})
        string(REGEX REPLACE ":.*" "" name ${package})
        if(path IN_LIST files)
            set(${prefix}_PACKAGE_OF_${path} ${name} PARENT_SCOPE)
            list(APPEND qualified ${package})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES qualified)
    list(SORT qualified)
    foreach(package IN LISTS qualified)
        execute_process(COMMAND ${dpkg_query} --show
                "--showformat=\${Package}\n\${Version}\n\${Architecture}\n\${source:Package}\n\${source:Version}"
                -- ${package}
            OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" fields "${fields}")
        list(GET fields 0 name)
        list(APPEND packages ${name})
        set(i 1)
        foreach(field IN ITEMS VERSION ARCHITECTURE SOURCE SOURCE_VERSION)
            list(GET fields ${i} value)
            set(${prefix}_${name}_${field} ${value} PARENT_SCOPE)
            math(EXPR i "${i} + 1")
        endforeach()
        set(${prefix}_${name}_COPYRIGHT /usr/share/doc/${name}/copyright PARENT_SCOPE)
    endforeach()
    set(${prefix}_PACKAGES ${packages} PARENT_SCOPE)
endfunction()
