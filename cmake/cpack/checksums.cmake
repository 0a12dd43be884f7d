# SPDX-License-Identifier: MIT
# Run by cpack once it has made each generator's packages, the last of the
# scripts: SHA256SUMS in the folder that the packages go to, over every
# artefact of this version there (each file whose name carries the version:
# packages, archives, the installer, zips, the source archive, the build
# record and whatever else a script puts beside them), as `sha256sum -c`
# reads it, sorted by name. This generator's packages are still where CPack
# made them and are read there; the file is written again after each, so
# that it covers all once cpack ends. Where the environment's
# EXTREMES_SIGNING_KEY names an OpenPGP key in gpg's keyring, SHA256SUMS.asc
# is its detached, armoured signature; otherwise there is none.
set(folder ${CPACK_PACKAGE_DIRECTORY})
set(version ${CPACK_EXTREMES_PACKAGE_VERSION})
file(GLOB artefacts LIST_DIRECTORIES false
    ${folder}/*-${version}-* ${folder}/*-${version}.* ${folder}/*_${version}_*)
foreach(path IN LISTS artefacts)
    get_filename_component(name ${path} NAME)
    set(file_${name} ${path})
    list(APPEND names ${name})
endforeach()
foreach(path IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name ${path} NAME)
    set(file_${name} ${path})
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

file(REMOVE ${folder}/SHA256SUMS.asc)
if(NOT "$ENV{EXTREMES_SIGNING_KEY}" STREQUAL "")
    find_program(gpg NAMES gpg gpg2 REQUIRED)
    execute_process(COMMAND ${gpg} --batch --yes --armor --detach-sign
            --local-user $ENV{EXTREMES_SIGNING_KEY} --output ${folder}/SHA256SUMS.asc
            ${folder}/SHA256SUMS
        RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "SHA256SUMS not signed with $ENV{EXTREMES_SIGNING_KEY}: ${error}")
    endif()
    message(STATUS "- signature: ${folder}/SHA256SUMS.asc generated.")
endif()
message(STATUS "- checksums: ${folder}/SHA256SUMS generated.")
