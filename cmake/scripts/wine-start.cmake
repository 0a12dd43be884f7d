# SPDX-License-Identifier: MIT
# Starts wine's server for the prefix in $ENV{WINEPREFIX}, kept up for a
# while between programs, and sets the prefix up. The first set-up takes ten
# seconds or more; after it, a program starts in tens of milliseconds.
#
#   cmake -DWINE=... -DWINESERVER=... -P wine-start.cmake
file(MAKE_DIRECTORY "$ENV{WINEPREFIX}")
# No pipes: the server outlives this script and would hold them open. A
# server that is already up for the prefix refuses to start a second time,
# which is as good.
execute_process(COMMAND ${WINESERVER} -p30
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
execute_process(COMMAND ${WINE} cmd /c exit
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${WINE} cmd /c exit: ${status}")
endif()
