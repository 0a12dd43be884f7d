# SPDX-License-Identifier: MIT
# The oldest Linux that a program linked statically with the target's C
# library says it runs on, in its ABI note: 3.2 for Debian's glibc, 3.7 on
# arm64, where glibc's support for it began. Included, it sets
# EXTREMES_OLDEST_KERNEL for CMAKE_SYSTEM_PROCESSOR; run, it prints it for
# the target of the build folder BUILD:
#
#   cmake -DBUILD=build/arm64 -P oldest_kernel.cmake
if(CMAKE_SCRIPT_MODE_FILE)
    include(${BUILD}/CMakeFiles/${CMAKE_VERSION}/CMakeSystem.cmake)
endif()
set(EXTREMES_OLDEST_KERNEL 3.2)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(EXTREMES_OLDEST_KERNEL 3.7)
endif()
if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${EXTREMES_OLDEST_KERNEL})
endif()
