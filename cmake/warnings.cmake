# The project's warning set, for its own targets only: consumers of the
# library never inherit it. CMAKE_COMPILE_WARNING_AS_ERROR turns it into
# errors where a preset asks for that.
function(extremes_enable_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    endif()
endfunction()
