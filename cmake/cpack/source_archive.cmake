# SPDX-License-Identifier: MIT
# Run by cpack once it has made the generic archive: the source archive
# extremes-<version>.tar.gz beside it, every file that git tracks in the
# source tree as the work tree has it, below extremes-<version>/, packed as
# the archives are (archives.cmake): the same bytes from every build of the
# same tree. Files are 0644, or 0755 where git says they are run, whatever
# the work tree's modes. Without git, or outside a git work tree (a tree
# unpacked from the source archive itself), there is no list of what is
# tracked: the source archive is left out, and cpack says so. Signed as
# artefacts.cmake signs, into <archive>.asc.
include(${CMAKE_CURRENT_LIST_DIR}/archives.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/artefacts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/bill_of_materials.cmake)
set(source ${CPACK_EXTREMES_SOURCE_DIR})
set(name ${CPACK_PACKAGE_NAME}-${CPACK_EXTREMES_PACKAGE_VERSION})
set(archive ${CPACK_PACKAGE_DIRECTORY}/${name}.tar.gz)
file(REMOVE ${archive})

find_program(git git)
set(error "git is not installed")
if(git)
    # The source tree must be a work tree's top, not a folder that another
    # project's repository holds.
    execute_process(COMMAND ${git} -C ${source} rev-parse --show-toplevel
        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE error
        RESULT_VARIABLE status)
    file(REAL_PATH ${source} real_source)
    if(status EQUAL 0 AND NOT top STREQUAL real_source)
        set(status 1)
        set(error "${source} is not the top of a work tree, but inside ${top}")
    endif()
endif()
if(git AND status EQUAL 0)
    # Each tracked file with its mode, as git keeps it: "<mode> <object>
    # <stage>\t<path>"; names quoted where they have unusual characters.
    execute_process(COMMAND ${git} -C ${source} -c core.quotePath=true ls-files --stage
        OUTPUT_VARIABLE tracked ERROR_VARIABLE error RESULT_VARIABLE status)
endif()
if(NOT git OR NOT status EQUAL 0)
    message(WARNING "${name}.tar.gz not made: it holds what git tracks in ${source}, "
        "and git cannot say (${error})")
    return()
endif()

set(stage ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/source)
file(REMOVE_RECURSE ${stage})
set(permissions_0644 OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(permissions_0755 ${permissions_0644} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
string(REGEX REPLACE "\n$" "" tracked "${tracked}")
string(REPLACE "\n" ";" tracked "${tracked}")
foreach(line IN LISTS tracked)
    if(NOT line MATCHES "^(100644|100755) [0-9a-f]+ 0\t([^\"].*)$")
        message(FATAL_ERROR "${name}.tar.gz: git tracks what it cannot hold: ${line}")
    endif()
    set(mode ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_2})
    # A file deleted but not yet committed is not in the tree.
    if(NOT EXISTS ${source}/${path})
        continue()
    endif()
    get_filename_component(folder ${stage}/${name}/${path} DIRECTORY)
    set(permissions ${permissions_0644})
    if(mode STREQUAL "100755")
        set(permissions ${permissions_0755})
    endif()
    file(COPY ${source}/${path} DESTINATION ${folder} FILE_PERMISSIONS ${permissions})
endforeach()
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${stage}/${name}/*)
foreach(folder IN ITEMS ${stage}/${name} LISTS folders)
    if(IS_DIRECTORY ${folder})
        file(CHMOD ${folder} DIRECTORY_PERMISSIONS ${permissions_0755})
    endif()
endforeach()
pack_tar_gz(${archive} ${stage}/${name})
extremes_artefact(${archive})
# Its own signature, which a distribution's watch file checks, and its
# bill of materials: every file, with its SHA-256.
extremes_sign(${archive})
extremes_write_bill_of_materials(${archive} ${archive}.cdx.json ROOTS "${stage}/${name}|${name}")
file(REMOVE_RECURSE ${stage})
message(STATUS "- package: ${archive} generated.")
