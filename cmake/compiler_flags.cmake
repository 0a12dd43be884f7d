# SPDX-License-Identifier: MIT
# The project's compiler flags, for its own targets only: consumers of the
# library never inherit them. Each is chosen by the compiler's command-line
# style (cmake/compiler_style.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/compiler_style.cmake)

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

# The hardening that Debian's own packages get by default (dpkg-buildflags:
# stack protector, fortified C library calls, format checks, read-only
# relocations), with stack-clash protection and, on x86, control-flow
# protection: for the program and the libraries, on Linux, where they are
# optimised. _FORTIFY_SOURCE needs optimisation, and Debug builds (the
# sanitizers' among them) are for finding faults, not shipping.
include(CheckCompilerFlag)
function(extremes_harden target)
    if(NOT EXTREMES_HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()
    set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(language IN ITEMS C CXX)
        extremes_compiler_style(${language} style)
        if(NOT language IN_LIST languages OR NOT style STREQUAL "GNU")
            continue()
        endif()
        set(flags -fstack-protector-strong -Wformat -Werror=format-security)
        set(newer -fstack-clash-protection)
        if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
            list(APPEND newer -fcf-protection)
        endif()
        foreach(flag IN LISTS newer)
            string(MAKE_C_IDENTIFIER "EXTREMES_${language}_HAS${flag}" known)
            check_compiler_flag(${language} ${flag} ${known})
            if(${known})
                list(APPEND flags ${flag})
            endif()
        endforeach()
        # A level that the builder chose stands.
        if(NOT CMAKE_${language}_FLAGS MATCHES "_FORTIFY_SOURCE")
            list(APPEND flags -D_FORTIFY_SOURCE=2)
        endif()
        target_compile_options(${target} PRIVATE
            $<$<AND:${optimised},$<COMPILE_LANGUAGE:${language}>>:${flags}>)
    endforeach()
    # Immediate binding (-z now) is left out: it binds every imported
    # function at start-up, which costs more than all the program's own
    # work on a typical line (bench/README.md).
    target_link_options(${target} PRIVATE $<${optimised}:LINKER:-z,relro>)
endfunction()

# The sanitizers that EXTREMES_SANITIZERS names, for the project's own
# targets, each fault fatal. Whatever links a sanitized library needs the
# sanitizers' runtimes too: EXTREMES_SANITIZER_FLAGS are what its compiler
# and linker then take, which the tests give the library's callers.
set(EXTREMES_SANITIZERS "" CACHE STRING
    "Sanitizers to build the project's own targets with, a list: address;undefined, say")
set(EXTREMES_SANITIZER_FLAGS "")
if(EXTREMES_SANITIZERS)
    list(JOIN EXTREMES_SANITIZERS , sanitizers)
    set(EXTREMES_SANITIZER_FLAGS -fsanitize=${sanitizers} -fno-sanitize-recover=all)
    unset(sanitizers)
endif()
function(extremes_sanitize target)
    if(NOT EXTREMES_SANITIZERS)
        return()
    endif()
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(language IN ITEMS C CXX)
        extremes_compiler_style(${language} style)
        if(language IN_LIST languages AND NOT style STREQUAL "GNU")
            message(FATAL_ERROR "EXTREMES_SANITIZERS: only for compilers with GCC's options")
        endif()
    endforeach()
    # Frame pointers for the sanitizers' stack traces.
    target_compile_options(${target} PRIVATE ${EXTREMES_SANITIZER_FLAGS} -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE ${EXTREMES_SANITIZER_FLAGS})
endfunction()
