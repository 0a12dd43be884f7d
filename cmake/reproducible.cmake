# SPDX-License-Identifier: MIT
# Packages that are the same bytes wherever and whenever they are made: every
# time inside them is SOURCE_DATE_EPOCH when cpack runs with it, and otherwise
# the time of the latest entry in the changelog, as Debian's own tools take
# it. Paths, owners and the order of entries are CPack's own concern; the
# PE time stamps the toolchain's.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog changelog_date
    REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ [0-9:]+ [-+][0-9]+$"
    LIMIT_COUNT 1)
if(NOT changelog_date MATCHES
        "  ..., ([0-9]+) (...) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "cmake/debian/changelog: no date in its first entry's trailer line")
endif()
set(day ${CMAKE_MATCH_1})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
# Days since 1970-01-01 of a date in the Gregorian calendar (Howard
# Hinnant's days_from_civil, with years that start in March), then the time
# of day and the offset from UTC.
set(era_year ${CMAKE_MATCH_3})
if(month LESS_EQUAL 2)
    math(EXPR era_year "${era_year} - 1")
endif()
math(EXPR day_of_era "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
math(EXPR days "${era_year} * 365 + ${era_year} / 4 - ${era_year} / 100 + ${era_year} / 400 + ${day_of_era} - 719468")
math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
math(EXPR CPACK_EXTREMES_CHANGELOG_EPOCH
    "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} ${CMAKE_MATCH_7} -${offset}")
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/reproducible_times.cmake)
