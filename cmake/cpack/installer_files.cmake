# SPDX-License-Identifier: MIT
# Run by cpack once it has installed each component into a folder of its
# own, before NSIS packs them: writes the installer's list of what each
# component installs, so that the uninstaller deletes those files and no
# others, whatever else the folder holds. For COMPONENT, the macro
# <COMPONENT>_files DO does DO for each file, and <COMPONENT>_folders DO
# for each folder, the deepest first, by its path inside the install
# folder.
if(NOT CPACK_GENERATOR STREQUAL "NSIS")
    return()
endif()
file(GLOB components LIST_DIRECTORIES true RELATIVE ${CPACK_TEMPORARY_DIRECTORY}
    ${CPACK_TEMPORARY_DIRECTORY}/*)
set(list "; The files and folders that each component installs.\n")
foreach(component IN LISTS components)
    set(root ${CPACK_TEMPORARY_DIRECTORY}/${component})
    if(NOT IS_DIRECTORY ${root})
        continue()
    endif()
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
    file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
    list(REMOVE_ITEM folders ${files})
    list(SORT files)
    # Descending, a folder comes after everything inside it.
    list(SORT folders ORDER DESCENDING)
    foreach(kind IN ITEMS files folders)
        string(APPEND list "!macro ${component}_${kind} DO\n")
        foreach(path IN LISTS ${kind})
            string(REPLACE "/" "\\" path ${path})
            string(APPEND list "    !insertmacro \${DO} \"${path}\"\n")
        endforeach()
        string(APPEND list "!macroend\n")
    endforeach()
endforeach()
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/installed_files.nsh "${list}")
