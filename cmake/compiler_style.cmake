# SPDX-License-Identifier: MIT
# Which command-line style a compiler takes, by its style, not by its make:
# clang-cl is Clang with the options of cl.

# MSVC for cl and clang-cl, GNU for gcc and clang, into RESULT; empty for
# any other.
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
