# SPDX-License-Identifier: MIT
# Linux programs linked statically with musl, Debian's musl-dev for the
# processor, built with the GCC that targets it: its C++ headers, musl's C
# headers in place of glibc's, and at the link musl's start files and C
# library with libgcc, and no C++ library. Included by each such toolchain
# file, once it has set CMAKE_SYSTEM_PROCESSOR and EXTREMES_MUSL_TRIPLET
# (x86_64-linux-musl), and EXTREMES_MUSL_GCC_PREFIX, the prefix of the GCC
# that targets the processor ("" for the machine's own).
#
# The project uses only the header-only parts of the C++ library (no
# exceptions, no run-time types, no heap), so no C++ runtime is linked:
# libstdc++ is configured for glibc, and its archive would not link with
# musl. A program that comes to need it fails to link, each undefined
# reference naming the function that asked for it.
# What the project reads of it (src/CMakeLists.txt).
set(EXTREMES_LINKED_WITH_MUSL ON)
set(CMAKE_C_COMPILER ${EXTREMES_MUSL_GCC_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${EXTREMES_MUSL_GCC_PREFIX}g++)
set(EXTREMES_MUSL_HEADERS /usr/include/${EXTREMES_MUSL_TRIPLET})
set(EXTREMES_MUSL_LIBRARIES /usr/lib/${EXTREMES_MUSL_TRIPLET})

# The compiler's own headers (stddef.h aside, which musl has, the
# intrinsics), and libstdc++'s, as it searches them.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE compiler_headers OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -E -x c++ -v /dev/null
    OUTPUT_QUIET ERROR_VARIABLE searched)
string(REGEX MATCH "#include <...> search starts here:\n(.*)End of search list" _ "${searched}")
string(REGEX MATCHALL "[^ \n]+/c\\+\\+/[^ \n]+" cxx_headers "${CMAKE_MATCH_1}")

# Only these, in this order: each of libstdc++'s wrappers (<cstdlib>)
# takes the C library's header (<stdlib.h>) from the folders after its own.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${EXTREMES_MUSL_HEADERS} ${compiler_headers})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${cxx_headers} ${EXTREMES_MUSL_HEADERS}
    ${compiler_headers})
set(CMAKE_C_FLAGS_INIT -nostdinc)
# libstdc++'s bits/os_defines.h, configured for glibc, asks glibc's version
# of <features.h>, which musl's has not: musl-libstdc++.h answers it.
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc -include ${CMAKE_CURRENT_LIST_DIR}/musl-libstdc++.h")

# Position-independent and static (-static-pie): musl's rcrt1.o, which
# relocates the program itself at start-up, all at once, so that its
# relocations are made read-only at no cost (-z now); and its libc.a,
# found first where -B names them; libgcc for what the compiler calls,
# and nothing else.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-pie -Wl,-z,now -nodefaultlibs \
-B${EXTREMES_MUSL_LIBRARIES}/ -L${EXTREMES_MUSL_LIBRARIES}")
foreach(language IN ITEMS C CXX)
    set(CMAKE_${language}_STANDARD_LIBRARIES "-Wl,--start-group -lc -lgcc -Wl,--end-group")
endforeach()

# Nothing of the machine's own C library is looked for.
set(CMAKE_FIND_ROOT_PATH ${EXTREMES_MUSL_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
