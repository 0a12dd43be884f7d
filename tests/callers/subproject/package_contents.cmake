# SPDX-License-Identifier: MIT
# Makes the parent's package with its CPack configuration and fails unless
# it is the package EXPECTED names, holding just the files it lists:
#
#   cmake -DCPACK=... -DBUILD=... -DEXPECTED=NAME.zip:FILE:... -P package_contents.cmake
string(REPLACE ":" ";" expected_files "${EXPECTED}")
list(POP_FRONT expected_files expected_package)
set(output ${BUILD}/package)
file(REMOVE_RECURSE ${output})
execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${output}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

file(GLOB packages RELATIVE ${output} ${output}/*.*)
if(NOT packages STREQUAL expected_package)
    message(FATAL_ERROR "CPack made ${packages}, not ${expected_package}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${output}/${packages}
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
# Folders end in /; every file's path starts with the package's folder.
list(FILTER listing EXCLUDE REGEX "/$")
list(TRANSFORM listing REPLACE "^[^/]+/(.*)$" "\\1")
list(SORT listing)
list(SORT expected_files)
if(NOT listing STREQUAL expected_files)
    message(FATAL_ERROR "the package holds ${listing}, not ${expected_files}")
endif()
message(STATUS "${packages} holds ${listing}")
