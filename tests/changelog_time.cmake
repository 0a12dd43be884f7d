# SPDX-License-Identifier: MIT
# The packages' time, as CMake reads it from the changelog: each date below
# as Debian's tools and `date -d` read it, and the project's changelog as
# dpkg-parsechangelog does, where it is installed.
#
#     cmake [-DDPKG_PARSECHANGELOG=PROGRAM] -DCHANGELOG=FILE -P changelog_time.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/changelog_time.cmake)

if(DEFINED REFUSED)
    # Run again by itself below, for a date or a changelog that must be
    # refused.
    if(EXISTS "${REFUSED}")
        extremes_changelog_time("${REFUSED}" epoch)
    else()
        extremes_date_epoch("${REFUSED}" epoch)
    endif()
    return()
endif()

# A date of a trailer line, and the seconds since the epoch that it is.
set(dates
    "Tue, 22 Dec 2026 09:41:38 +0000" 1797932498
    "Thu, 01 Jan 1970 00:00:00 +0000" 0
    "Sat, 1 Jan 2000 00:00:00 +0000" 946684800
    "Fri, 31 Dec 1999 23:59:59 +0000" 946684799
    "Mon, 28 Feb 2000 12:00:00 +0100" 951735600
    "Wed, 1 Mar 2000 00:00:00 +0000" 951868800
    "Thu, 29 Feb 2024 23:59:59 -0930" 1709285399
    "Sat, 13 Mar 2027 10:00:00 +0530" 1804912200
    "Mon, 01 Mar 2100 08:00:00 +1400" 4107520800
    "01 Mar 2100 08:00:00 +1400" 4107520800)
# Trailers' dates that are no dates, each refused with a message.
set(refused
    "Tue, 22 Dec 2026 09:41:38 +0000 junk"
    "junk 22 Dec 2026 09:41:38 +0000"
    "Tue, 22 Dec 2026 09:41:38"
    "Tue, 22 Dec 2026 09:41 +0000"
    "Tue, 22 Dec 26 09:41:38 +0000"
    "Tue, 22 Dez 2026 09:41:38 +0000"
    "Tue, 22 Dec 2026 09:41:38 0000")
foreach(date IN LISTS refused)
    execute_process(COMMAND ${CMAKE_COMMAND} "-DREFUSED=${date}" -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE status ERROR_VARIABLE said)
    # As one line, however CMake wraps its message.
    string(REGEX REPLACE "[ \n]+" " " said "${said}")
    if(status EQUAL 0 OR NOT said MATCHES "not a (changelog date|month)")
        message(SEND_ERROR "\"${date}\" is not refused: ${status} ${said}")
    endif()
endforeach()
while(dates)
    list(POP_FRONT dates date expected)
    extremes_date_epoch("${date}" epoch)
    if(NOT epoch EQUAL expected)
        message(SEND_ERROR "\"${date}\": ${epoch}, not ${expected}")
    endif()
endwhile()

# The newest entry is the first, whatever its distribution.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog_time)
set(text "extremes (2.2.0) UNRELEASED; urgency=medium

  * A change.

 -- A Name <a@example.org>  Sat, 26 Dec 2026 10:00:00 +0000

extremes (2.1.0) unstable; urgency=medium

  * Another.

 -- the extremes authors <extremes@example.org>  Tue, 22 Dec 2026 09:41:38 +0000
")
file(WRITE ${changelog} "${text}")
extremes_changelog_time(${changelog} epoch)
if(NOT epoch EQUAL 1798279200)
    message(SEND_ERROR "the unreleased entry: ${epoch}, not 1798279200")
endif()
# A changelog whose entry has lost its trailer line.
string(REGEX REPLACE " -- [^\n]*\n" "" untrailed "${text}")
file(WRITE ${changelog} "${untrailed}")
execute_process(COMMAND ${CMAKE_COMMAND} -DREFUSED=${changelog} -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE status ERROR_VARIABLE said)
string(REGEX REPLACE "[ \n]+" " " said "${said}")
if(status EQUAL 0 OR NOT said MATCHES "no entry has its trailer line")
    message(SEND_ERROR "a changelog without trailers is not refused: ${status} ${said}")
endif()
file(REMOVE ${changelog})

extremes_changelog_time(${CHANGELOG} epoch)
if(DPKG_PARSECHANGELOG)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${CHANGELOG} -S Timestamp
        OUTPUT_VARIABLE expected OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT epoch EQUAL expected)
        message(SEND_ERROR "${CHANGELOG}: ${epoch}, where dpkg-parsechangelog reads ${expected}")
    endif()
    message(STATUS "${CHANGELOG}: ${epoch}, as dpkg-parsechangelog reads it")
else()
    message(STATUS "${CHANGELOG}: ${epoch}; not compared: no dpkg-parsechangelog (dpkg-dev)")
endif()
