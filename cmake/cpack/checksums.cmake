# SPDX-License-Identifier: MIT
# Run by cpack once it has made each generator's packages, the last of the
# scripts: SHA256SUMS in the folder that the packages go to, over what this
# run of cpack made there, and nothing else: each generator's packages
# (CPack's own list of them) and what the project's scripts wrote beside
# them (artefacts.cmake: the debug archives, the source archive and its
# signature, the bills of materials, the record of the build), as
# `sha256sum -c` reads it, sorted by name. This generator's packages are
# still where CPack made them and are read there; the file is written again
# after each generator, so that it covers all once cpack ends. Signed as
# artefacts.cmake signs, into SHA256SUMS.asc, which it does not list.
include(${CMAKE_CURRENT_LIST_DIR}/artefacts.cmake)
set(folder ${CPACK_PACKAGE_DIRECTORY})
set(names "")
foreach(path IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name ${path} NAME)
    # Read where CPack made it; where it will be once cpack moves it, for
    # the next generator's sums.
    set(file_${name} ${path})
    list(APPEND names ${name})
    extremes_artefact(${folder}/${name})
endforeach()
get_property(artefacts GLOBAL PROPERTY EXTREMES_ARTEFACTS)
foreach(path IN LISTS artefacts)
    get_filename_component(name ${path} NAME)
    if(NOT DEFINED file_${name})
        set(file_${name} ${path})
    endif()
    list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(sums "")
foreach(name IN LISTS names)
    file(SHA256 ${file_${name}} sum)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${folder}/SHA256SUMS "${sums}")
extremes_signature(${folder}/SHA256SUMS)
message(STATUS "- checksums: ${folder}/SHA256SUMS generated.")
