# SPDX-License-Identifier: MIT
# IBM Z Linux (Debian's s390x), big-endian, with g++-s390x-linux-gnu, run
# under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(EXTREMES_CROSS_TRIPLET s390x-linux-gnu)
set(EXTREMES_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
