# SPDX-License-Identifier: MIT
# The calls of calls.txt as C initialisers, one struct call a line, in
# calls.h in the folder EXTREMES_CALLS_DIR, for the C callers to include:
# the C int's least value written as a constant of type int, which
# -2147483648 is not.
set(EXTREMES_CALLS_DIR ${CMAKE_CURRENT_BINARY_DIR}/calls)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/calls.txt)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/calls.txt lines REGEX "^[ \t]*[-0-9]")
set(rows "")
foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ \t]+" numbers "${line}")
    list(LENGTH numbers count)
    if(NOT count EQUAL 5)
        message(FATAL_ERROR "calls.txt: \"${line}\" is not five numbers")
    endif()
    list(TRANSFORM numbers REPLACE "^-2147483648$" "-2147483647 - 1")
    list(JOIN numbers ", " row)
    string(APPEND rows "{${row}},\n")
endforeach()
file(CONFIGURE OUTPUT ${EXTREMES_CALLS_DIR}/calls.h CONTENT "${rows}")
