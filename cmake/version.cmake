# SPDX-License-Identifier: MIT
# The one version of the project is the header's EXTREMES_VERSION_MAJOR,
# _MINOR and _PATCH. The project's version is read from them, before
# project() takes it as EXTREMES_VERSION_PARTS, and every other place that
# names the version by hand must agree, or the configure step fails.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../include/extremes.h parts
    REGEX "^#define EXTREMES_VERSION_(MAJOR|MINOR|PATCH) [0-9]+$")
list(TRANSFORM parts REPLACE "^#define EXTREMES_VERSION_[A-Z]+ " "")
list(LENGTH parts count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "include/extremes.h: EXTREMES_VERSION_MAJOR, _MINOR and _PATCH not found")
endif()
list(JOIN parts . EXTREMES_VERSION_PARTS)

# Appends to `disagreements` each line of FILE that matches SELECT but not
# EXPECTED, and says so if there is no such line at all.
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
string(REPLACE "." "\\." version ${EXTREMES_VERSION_PARTS})
extremes_expect(include/extremes.h "^#define EXTREMES_VERSION "
    "^#define EXTREMES_VERSION \"${version}\"$")
# The manual pages' footers.
extremes_expect(doc/extremes.1 "^\\.TH " " \"extremes ${version}\" ")
extremes_expect(doc/maximum.3 "^\\.TH " " \"extremes ${version}\" ")
# The documents' names of the shared library and its Debian package, which
# carry the major version, its soversion; they write <version> for the rest.
string(REGEX MATCH "^[0-9]+" major ${EXTREMES_VERSION_PARTS})
file(GLOB documents RELATIVE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR}/../README.md
    ${CMAKE_CURRENT_LIST_DIR}/../doc/*.md)
foreach(document IN LISTS documents)
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../${document} lines REGEX "libextremes(\\.so\\.)?[0-9]")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "libextremes(\\.so\\.)?[0-9]+" names "${line}")
        list(FILTER names EXCLUDE REGEX "^libextremes(\\.so\\.)?${major}$")
        if(names)
            list(APPEND disagreements "${document}: ${line}")
        endif()
    endforeach()
endforeach()
# The Debian changelog's newest entry, which comes first.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^extremes \\(${version}\\) ")
    list(APPEND disagreements "cmake/debian/changelog: ${newest}")
endif()

if(disagreements)
    list(JOIN disagreements "\n  " disagreements)
    message(FATAL_ERROR "The version is ${EXTREMES_VERSION_PARTS} (include/extremes.h), "
        "but these say otherwise:\n  ${disagreements}")
endif()
unset(parts)
unset(count)
unset(version)
unset(newest)
unset(major)
unset(documents)
unset(lines)
unset(names)
unset(disagreements)
