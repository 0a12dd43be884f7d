# SPDX-License-Identifier: MIT
# The project's compiler flags, for its own targets only: consumers of the
# library never inherit them. Each is chosen by the compiler's command-line
# style, not by its make: clang-cl is Clang with the options of cl.

# MSVC for cl and clang-cl, GNU for gcc and clang.
function(extremes_compiler_style language result)
    if(CMAKE_${language}_COMPILER_ID STREQUAL "MSVC"
            OR CMAKE_${language}_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
        set(${result} MSVC PARENT_SCOPE)
    elseif(CMAKE_${language}_COMPILER_ID MATCHES "GNU|Clang")
        set(${result} GNU PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

# The warning set. CMAKE_COMPILE_WARNING_AS_ERROR turns it into errors where
# a preset asks for that.
function(extremes_enable_warnings target)
    foreach(language IN ITEMS C CXX)
        extremes_compiler_style(${language} style)
        if(style STREQUAL "MSVC")
            set(flags /W4)
        elseif(style STREQUAL "GNU")
            set(flags -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
        else()
            continue()
        endif()
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:${language}>:${flags}>)
    endforeach()
endfunction()

# C++ code that throws nothing and catches nothing needs nothing of the C++
# runtime library at run time: no unwinding tables, and on ELF systems no
# libstdc++ to load at start-up.
function(extremes_disable_exceptions target)
    extremes_compiler_style(CXX style)
    if(style STREQUAL "MSVC")
        # The standard library's headers then use no try or throw either.
        target_compile_options(${target} PRIVATE /EHs-c-)
        target_compile_definitions(${target} PRIVATE _HAS_EXCEPTIONS=0)
    elseif(style STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fno-exceptions)
    endif()
endfunction()
