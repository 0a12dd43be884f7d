# SPDX-License-Identifier: MIT
# The flags of the configuration that is shipped, RelWithDebInfo optimised
# at -O3, for the compilers that take GCC's options; any other keeps its
# own defaults. CMake reads this file as each language is enabled, once the
# compiler is known and before the cache is given its flags
# (CMAKE_USER_MAKE_RULES_OVERRIDE, set by the `shipped` preset), so that a
# builder's own -DCMAKE_<LANG>_FLAGS_RELWITHDEBINFO still stands.
include(${CMAKE_CURRENT_LIST_DIR}/compiler_style.cmake)
foreach(language IN ITEMS C CXX)
    # Defined once the compiler's own defaults are read, which this replaces.
    if(NOT DEFINED CMAKE_${language}_FLAGS_RELWITHDEBINFO_INIT)
        continue()
    endif()
    extremes_compiler_style(${language} style)
    if(style STREQUAL "GNU")
        set(CMAKE_${language}_FLAGS_RELWITHDEBINFO_INIT "-O3 -g -DNDEBUG")
    endif()
endforeach()
