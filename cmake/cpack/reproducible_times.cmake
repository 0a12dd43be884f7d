# SPDX-License-Identifier: MIT
# Run by CPack on what it has installed to package: gives every file, link
# and folder there the one time of cmake/reproducible.cmake, and gives the
# same to the generators that read SOURCE_DATE_EPOCH themselves (DEB).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    set(epoch ${CPACK_EXTREMES_CHANGELOG_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
find_program(touch touch REQUIRED)
file(GLOB_RECURSE paths LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
list(APPEND paths ${CPACK_TEMPORARY_DIRECTORY})
# A few hundred paths at a time, within any system's limit on a command line.
list(LENGTH paths count)
foreach(first RANGE 0 ${count} 200)
    list(SUBLIST paths ${first} 200 some)
    if(some)
        execute_process(COMMAND ${touch} -h -d @${epoch} -- ${some} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
