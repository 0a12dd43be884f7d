# SPDX-License-Identifier: MIT
# 64-bit Arm Linux (Debian's arm64) with g++-aarch64-linux-gnu, run under
# qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(EXTREMES_CROSS_TRIPLET aarch64-linux-gnu)
set(EXTREMES_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
