# SPDX-License-Identifier: MIT
# The optimised builds' debug information, kept apart from what is shipped,
# as Debian keeps it: the shipped binaries are the same bytes as a build
# without it, and their debug information goes beside them. On Linux, in
# the Debian packages <package>-dbgsym, as /usr/lib/debug/.build-id/xx/yyyy.debug
# files that debuggers find by the binary's build ID; on Windows, in the
# archive extremes-<version>-win64-debug.zip, of the binaries as linked.

# TARGET's debug information names its sources relative to the source
# tree, and the build tree as ".": it, and with it the binaries' build IDs,
# are then the same wherever the sources and the build are.
# On Windows, TARGET is then stripped when linked in the configuration that
# is shipped, RelWithDebInfo, and kept as linked in debug/bin of the build
# tree first; its PE header keeps the time 0 of a link without a time
# stamp, which strip would otherwise set to the time of stripping.
function(extremes_keep_debug_info target)
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(language IN ITEMS C CXX)
        extremes_compiler_style(${language} style)
        if(language IN_LIST languages AND style STREQUAL "GNU")
            # The last that matches a path is the one taken: the build tree
            # may be inside the source tree.
            set(maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
            target_compile_options(${target} PRIVATE
                "$<$<COMPILE_LANGUAGE:${language}>:${maps}>")
        endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(NOT MINGW OR type STREQUAL "STATIC_LIBRARY")
        return()
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DCONFIG=$<CONFIG> -DBINARY=$<TARGET_FILE:${target}>
            -DDEBUG_DIR=${PROJECT_BINARY_DIR}/debug/bin -DSTRIP=${CMAKE_STRIP}
            -P ${PROJECT_SOURCE_DIR}/cmake/scripts/split_debug_info.cmake
        VERBATIM)
endfunction()

# On Linux, the debug information of TARGET installed into COMPONENT, which
# only the Debian packages install.
function(extremes_install_debug_info target component)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()
    install(CODE "
        set(extremes_debug_binary [[$<TARGET_FILE:${target}>]])
        set(extremes_debug_readelf [[${CMAKE_READELF}]])
        set(extremes_debug_objcopy [[${CMAKE_OBJCOPY}]])
        include([[${PROJECT_SOURCE_DIR}/cmake/scripts/install_debug_info.cmake]])"
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
