# SPDX-License-Identifier: MIT
# 64-bit Windows on x86-64 with Debian's mingw-w64, POSIX thread model (the
# one that has std::mutex, which GoogleTest needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(EXTREMES_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${EXTREMES_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EXTREMES_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${EXTREMES_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${EXTREMES_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: the GCC runtime, the C++ library and winpthreads
# linked in, so that nothing beyond the system's own DLLs is needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# No time of linking in the PE header, so that a build makes the same bytes
# every time; and the optimised builds stripped by the linker, since strip
# would stamp the time of stripping there again.
foreach(kind IN ITEMS EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")
    set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT -s)
    set(CMAKE_${kind}_LINKER_FLAGS_MINSIZEREL_INIT -s)
endforeach()

# Programs built here run under wine, quietly and in a prefix of this build
# tree's own, so that runs and builds do not disturb each other.
find_program(EXTREMES_WINE NAMES wine wine64)
find_program(EXTREMES_WINESERVER NAMES wineserver)
if(EXTREMES_WINE)
    set(EXTREMES_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${EXTREMES_WINE_PREFIX} WINEDEBUG=-all ${EXTREMES_WINE})
endif()
