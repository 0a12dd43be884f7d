# SPDX-License-Identifier: MIT
# The one version of the project is the header's EXTREMES_VERSION_MAJOR,
# _MINOR and _PATCH, read here before project() takes it as
# EXTREMES_VERSION_PARTS. The packages' version is the top entry of the
# Debian changelog, EXTREMES_PACKAGE_VERSION: the same once released, and
# <version>~dev, which sorts before it, while the entry is UNRELEASED
# (EXTREMES_RELEASED is then false). Every other place that names the
# version by hand must agree, or the configure step fails.
block(PROPAGATE EXTREMES_VERSION_PARTS EXTREMES_PACKAGE_VERSION EXTREMES_RELEASED)
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../include/extremes.h parts
        REGEX "^#define EXTREMES_VERSION_(MAJOR|MINOR|PATCH) [0-9]+$")
    list(TRANSFORM parts REPLACE "^#define EXTREMES_VERSION_[A-Z]+ " "")
    list(LENGTH parts count)
    if(NOT count EQUAL 3)
        message(FATAL_ERROR "include/extremes.h: EXTREMES_VERSION_MAJOR, _MINOR and _PATCH not found")
    endif()
    list(JOIN parts . EXTREMES_VERSION_PARTS)

    # The Debian changelog's newest entry, which comes first.
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog newest LIMIT_COUNT 1)
    if(NOT newest MATCHES "^extremes \\(([^ ()]+)\\) ([A-Za-z-]+)")
        message(FATAL_ERROR "cmake/debian/changelog: its first line is no entry's: ${newest}")
    endif()
    set(EXTREMES_PACKAGE_VERSION ${CMAKE_MATCH_1})
    set(EXTREMES_RELEASED TRUE)
    set(expected ${EXTREMES_VERSION_PARTS})
    if(CMAKE_MATCH_2 STREQUAL "UNRELEASED")
        set(EXTREMES_RELEASED FALSE)
        string(APPEND expected "~dev")
    endif()

    # Appends to `disagreements` each line of FILE that matches SELECT but
    # not EXPECTED, and says so if there is no such line at all.
    function(extremes_expect file select expected)
        file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../${file} lines REGEX "${select}")
        if(NOT lines)
            list(APPEND disagreements "${file}: no line matches ${select}")
        endif()
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "${expected}")
                list(APPEND disagreements "${file}: ${line}")
            endif()
        endforeach()
        set(disagreements ${disagreements} PARENT_SCOPE)
    endfunction()

    set(disagreements "")
    if(NOT EXTREMES_PACKAGE_VERSION STREQUAL expected)
        list(APPEND disagreements "cmake/debian/changelog: ${newest} (not ${expected})")
    endif()
    string(REPLACE "." "\\." version ${EXTREMES_VERSION_PARTS})
    string(REPLACE "." "\\." package_version ${expected})
    extremes_expect(include/extremes.h "^#define EXTREMES_VERSION "
        "^#define EXTREMES_VERSION \"${version}\"$")
    # The manual pages' footers name the package that they come in.
    extremes_expect(doc/extremes.1 "^\\.TH " " \"extremes ${package_version}\" ")
    extremes_expect(doc/maximum.3 "^\\.TH " " \"extremes ${package_version}\" ")
    # The documents' names of the shared library and its Debian package,
    # which carry the major version, its soversion; they write <version>
    # for the rest.
    string(REGEX MATCH "^[0-9]+" major ${EXTREMES_VERSION_PARTS})
    file(GLOB documents RELATIVE ${CMAKE_CURRENT_LIST_DIR}/..
        ${CMAKE_CURRENT_LIST_DIR}/../README.md ${CMAKE_CURRENT_LIST_DIR}/../doc/*.md)
    foreach(document IN LISTS documents)
        file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../${document} lines
            REGEX "libextremes(\\.so\\.)?[0-9]")
        foreach(line IN LISTS lines)
            string(REGEX MATCHALL "libextremes(\\.so\\.)?[0-9]+" names "${line}")
            list(FILTER names EXCLUDE REGEX "^libextremes(\\.so\\.)?${major}$")
            if(names)
                list(APPEND disagreements "${document}: ${line}")
            endif()
        endforeach()
    endforeach()

    if(disagreements)
        list(JOIN disagreements "\n  " disagreements)
        message(FATAL_ERROR "The version is ${EXTREMES_VERSION_PARTS} (include/extremes.h), "
            "its packages' ${expected}, but these say otherwise:\n  ${disagreements}")
    endif()
endblock()
