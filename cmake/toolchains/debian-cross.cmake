# SPDX-License-Identifier: MIT
# Linux on another processor with Debian's cross compiler for TRIPLET
# (g++-TRIPLET), its programs run under qemu-user's QEMU: included by each
# such toolchain file, once it has set CMAKE_SYSTEM_PROCESSOR,
# EXTREMES_CROSS_TRIPLET and EXTREMES_CROSS_QEMU.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${EXTREMES_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${EXTREMES_CROSS_TRIPLET}-g++)
# Debian's multiarch folder, lib/TRIPLET, as a native build there has it.
set(CMAKE_LIBRARY_ARCHITECTURE ${EXTREMES_CROSS_TRIPLET})

# The target's C library and headers, as the cross compiler's packages
# install them.
set(EXTREMES_CROSS_SYSROOT /usr/${EXTREMES_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${EXTREMES_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under the emulator, which finds the dynamic
# loader and the libraries in the same folder.
find_program(EXTREMES_QEMU NAMES ${EXTREMES_CROSS_QEMU})
if(EXTREMES_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${EXTREMES_QEMU} -L ${EXTREMES_CROSS_SYSROOT})
endif()
