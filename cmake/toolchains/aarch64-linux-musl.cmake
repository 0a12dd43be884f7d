# SPDX-License-Identifier: MIT
# 64-bit Arm Linux programs linked statically with musl (Debian's
# musl-dev:arm64), built with g++-aarch64-linux-gnu, run under
# qemu-aarch64, which needs no folder of the target's libraries for them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(EXTREMES_MUSL_TRIPLET aarch64-linux-musl)
set(EXTREMES_MUSL_GCC_PREFIX aarch64-linux-gnu-)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
find_program(EXTREMES_QEMU NAMES qemu-aarch64)
if(EXTREMES_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${EXTREMES_QEMU})
endif()
