# SPDX-License-Identifier: MIT
# The time of the newest entry of a Debian changelog, as seconds since the
# epoch, read by CMake itself so that no Debian tool is needed to build:
# the date on the first trailer line, ` -- name <address>  date`, whatever
# the entry's distribution (UNRELEASED too). The date is as Debian writes
# it, RFC 5322's: `[Tue, ]22 Dec 2026 09:41:38 +0000`.

# DATE as seconds since 1970-01-01 00:00:00 UTC, into RESULT.
function(extremes_date_epoch date result)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    # The day of the week says nothing that the date does not.
    string(REGEX REPLACE "^[A-Z][a-z][a-z], +" "" date "${date}")
    if(NOT date MATCHES
            "^([0-9]?[0-9]) +([A-Z][a-z][a-z]) +([0-9][0-9][0-9][0-9]) +([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) +([-+])([0-9][0-9])([0-9][0-9])$")
        message(FATAL_ERROR "not a changelog date: \"${date}\"")
    endif()
    foreach(part RANGE 1 9)
        set(field_${part} ${CMAKE_MATCH_${part}})
    endforeach()
    list(FIND months ${field_2} month)
    if(month LESS 0)
        message(FATAL_ERROR "not a month: \"${field_2}\" in \"${date}\"")
    endif()
    set(day ${field_1})
    set(year ${field_3})
    math(EXPR month "${month} + 1")
    # Days since the epoch of a day of the proleptic Gregorian calendar,
    # counted from 1 March so that the leap day ends its year.
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month_from_march "${month} + 9")
    else()
        math(EXPR month_from_march "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
        "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR offset "${field_8} * 3600 + ${field_9} * 60")
    if(field_7 STREQUAL "-")
        math(EXPR offset "-${offset}")
    endif()
    math(EXPR epoch
        "${days} * 86400 + ${field_4} * 3600 + ${field_5} * 60 + ${field_6} - ${offset}")
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()

# The time of the newest entry of the changelog CHANGELOG, into RESULT.
function(extremes_changelog_time changelog result)
    file(STRINGS ${changelog} trailers REGEX "^ -- .*>  ")
    if(NOT trailers)
        message(FATAL_ERROR "${changelog}: no entry has its trailer line")
    endif()
    list(GET trailers 0 newest)
    string(REGEX REPLACE "^ -- .*>  " "" date "${newest}")
    extremes_date_epoch("${date}" epoch)
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()
