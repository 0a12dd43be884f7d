# SPDX-License-Identifier: MIT
# x86-64 Linux programs linked statically with musl (Debian's musl-dev),
# built with the machine's GCC; they run here as they are.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(EXTREMES_MUSL_TRIPLET x86_64-linux-musl)
set(EXTREMES_MUSL_GCC_PREFIX "")
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
