# SPDX-License-Identifier: MIT
# Whether the tree is the one that its released version was made from:
# while the changelog's top entry is released (not UNRELEASED), the tree,
# committed and in the work tree, must be the tree of the commit that
# released it, the oldest whose top entry says that version released. The
# source archive holds every tracked file, so every file counts. A change
# opens the next version first: a new top entry, <next>~dev, UNRELEASED.
#
# Run by cpack before it packs, for the tree CPACK_EXTREMES_TREE, so that
# no package of a released version holds anything else; and by the test
# `released_tree`, and by hand:
#
#     cmake -DTREE=<source tree> -P cmake/cpack/released_tree.cmake
#
# It says "skipped" where the tree is no git work tree (an unpacked source
# archive, say) or there is no git, and fails in a shallow clone, whose
# history may not reach the release.

# The version and distribution of the first line of TEXT, a changelog.
function(extremes_top_entry text version distribution)
    string(REGEX MATCH "^[^\n]*" first "${text}")
    if(NOT first MATCHES "^extremes \\(([^ ()]+)\\) ([A-Za-z-]+);")
        message(FATAL_ERROR "cmake/debian/changelog: its first line is no entry's: ${first}")
    endif()
    set(${version} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${distribution} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

function(extremes_check_released_tree tree)
    set(changelog cmake/debian/changelog)
    file(READ ${tree}/${changelog} text)
    extremes_top_entry("${text}" version distribution)
    if(distribution STREQUAL "UNRELEASED")
        message(STATUS "${version} is UNRELEASED: no release to keep unchanged")
        return()
    endif()
    find_program(git git NO_CACHE)
    set(inside 1)
    if(git)
        execute_process(COMMAND ${git} -C ${tree} rev-parse --is-inside-work-tree
            RESULT_VARIABLE inside OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(NOT inside EQUAL 0)
        message(STATUS "skipped: ${version} is released, but ${tree} is no git work tree to "
            "compare (or there is no git)")
        return()
    endif()
    execute_process(COMMAND ${git} -C ${tree} rev-parse --is-shallow-repository
        OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(shallow STREQUAL "true")
        message(FATAL_ERROR "${version} is released, but this clone is shallow and may not "
            "reach its release: git fetch --unshallow")
    endif()
    # The commits that added or removed a line of this version's entry,
    # oldest first; the release is the first of them whose top entry is
    # this version, released.
    string(REPLACE "." "\\." line "${version}")
    string(REPLACE "+" "\\+" line "${line}")
    execute_process(COMMAND ${git} -C ${tree} log --reverse --format=%H
            "-G^extremes \\(${line}\\) " -- ${changelog}
        OUTPUT_VARIABLE candidates COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" candidates "${candidates}")
    string(REPLACE "\n" ";" candidates "${candidates}")
    set(release "")
    foreach(commit IN LISTS candidates)
        execute_process(COMMAND ${git} -C ${tree} show ${commit}:${changelog}
            OUTPUT_VARIABLE said_text COMMAND_ERROR_IS_FATAL ANY)
        extremes_top_entry("${said_text}" said said_distribution)
        if(said STREQUAL version AND NOT said_distribution STREQUAL "UNRELEASED")
            set(release ${commit})
            break()
        endif()
    endforeach()
    if(NOT release)
        message(FATAL_ERROR "${version} is released, but no commit releases it: commit the entry")
    endif()
    string(SUBSTRING ${release} 0 12 short)
    execute_process(COMMAND ${git} -C ${tree} diff --name-only ${release} --
        OUTPUT_VARIABLE changed COMMAND_ERROR_IS_FATAL ANY)
    if(changed)
        string(REGEX REPLACE "\n$" "" changed "${changed}")
        string(REPLACE "\n" "\n  " changed "${changed}")
        message(FATAL_ERROR "${version} was released by ${short}, and these have changed "
            "since:\n  ${changed}\nNo package of ${version} holds them: open the next version "
            "first, a new top entry in ${changelog}, <next>~dev, UNRELEASED (doc/packaging.md)")
    endif()
    message(STATUS "${version}: the tree that ${short} released")
endfunction()

if(DEFINED TREE)
    extremes_check_released_tree(${TREE})
elseif(DEFINED CPACK_EXTREMES_TREE)
    extremes_check_released_tree(${CPACK_EXTREMES_TREE})
endif()
