# SPDX-License-Identifier: MIT
# Run by cpack once it has installed what a package holds, before it packs
# it: every folder 0755, whatever the umask under which install made it.
# Files need nothing, as install gives each its mode.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(entry IN ITEMS ${CPACK_TEMPORARY_DIRECTORY} LISTS entries)
    if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
        file(CHMOD ${entry} DIRECTORY_PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
