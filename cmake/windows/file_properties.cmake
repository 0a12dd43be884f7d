# SPDX-License-Identifier: MIT
# What Windows shows of each binary: a version resource made from the
# project's version, its vendor and the licence's copyright line, and for
# the program an application manifest. Included once, at the top, for every
# directory.
include_guard(GLOBAL)
enable_language(RC)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE EXTREMES_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(EXTREMES_RC_COMPANY ${EXTREMES_VENDOR})
set(EXTREMES_RC_VERSION
    ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)

# Gives TARGET, built as FILE_NAME, a version resource that DESCRIPTION
# describes, and with MANIFEST the program's manifest.
function(extremes_add_file_properties target file_name description)
    cmake_parse_arguments(PARSE_ARGV 3 properties "MANIFEST" "" "")
    set(EXTREMES_RC_FILE_NAME ${file_name})
    get_filename_component(EXTREMES_RC_INTERNAL_NAME ${file_name} NAME_WE)
    set(EXTREMES_RC_DESCRIPTION ${description})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(EXTREMES_RC_FILE_TYPE 1)
    else()
        set(EXTREMES_RC_FILE_TYPE 2)
    endif()
    set(manifest ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../templates/extremes.manifest)
    set(EXTREMES_RC_MANIFEST "")
    if(properties_MANIFEST AND MSVC)
        # The linker merges it with what it writes itself.
        target_sources(${target} PRIVATE ${manifest})
    elseif(properties_MANIFEST)
        # CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST
        set(EXTREMES_RC_MANIFEST "1 24 \"${manifest}\"")
    endif()
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../templates/version.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
endfunction()
