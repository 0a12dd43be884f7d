# SPDX-License-Identifier: MIT
# 64-bit Windows in Microsoft's ABI, as Visual Studio builds for it, with
# clang-cl and lld-link. There is no C runtime and no Windows SDK here: what
# is built uses neither, and a program is its own entry point.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER clang-cl-14)
set(CMAKE_CXX_COMPILER clang-cl-14)
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-lib)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_MT llvm-mt)

# No stack-protection checks, which live in the C runtime; no libraries of
# the SDK; and compiler checks that link nothing.
set(CMAKE_C_FLAGS_INIT /GS-)
set(CMAKE_CXX_FLAGS_INIT /GS-)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/nodefaultlib /entry:main")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/nodefaultlib /noentry")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Programs run under wine, in the prefix that EXTREMES_WINE_PREFIX names.
find_program(EXTREMES_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${EXTREMES_WINE_PREFIX} WINEDEBUG=-all ${EXTREMES_WINE})
