# SPDX-License-Identifier: MIT
# Starts wine's server for the prefix in $ENV{WINEPREFIX}, kept up for a
# while between programs, and sets the prefix up. The first set-up takes ten
# seconds or more; after it, a program starts in tens of milliseconds.
#
#   cmake -DWINE=... -DWINESERVER=... -P wine-start.cmake
file(MAKE_DIRECTORY "$ENV{WINEPREFIX}")
foreach(command IN ITEMS "${WINESERVER};-p30" "${WINE};cmd;/c;exit")
    # No pipes: the server outlives this script and would hold them open.
    execute_process(COMMAND ${command}
        INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${command}: ${status}")
    endif()
endforeach()
