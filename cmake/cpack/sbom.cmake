# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages: writes each one's bill of
# materials beside it (cmake/cpack/bill_of_materials.cmake), of the files
# that CPack installed for it.
include(${CMAKE_CURRENT_LIST_DIR}/bill_of_materials.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_versions.cmake)

set(staged ${CPACK_TEMPORARY_DIRECTORY})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(roots "")
    set(extra "")
    set(carries "")
    get_filename_component(name ${package} NAME)
    if(package MATCHES "\\.(tar\\.gz|zip)$")
        # Below the archive's top folder.
        get_filename_component(top ${staged} NAME)
        set(roots "${staged}|${top}")
    elseif(package MATCHES "\\.deb$")
        # The component's folder holds the package's tree beside its
        # control files.
        foreach(component IN LISTS CPACK_COMPONENTS_ALL)
            string(TOUPPER ${component} upper)
            if(name MATCHES "^${CPACK_DEBIAN_${upper}_PACKAGE_NAME}_")
                file(GLOB folders LIST_DIRECTORIES true RELATIVE ${staged}/${component}
                    ${staged}/${component}/*)
                foreach(folder IN LISTS folders)
                    if(IS_DIRECTORY ${staged}/${component}/${folder})
                        list(APPEND roots "${staged}/${component}/${folder}|${folder}")
                    endif()
                endforeach()
            endif()
        endforeach()
    elseif(package MATCHES "\\.exe$")
        # Each component's files, by their paths in the install folder, and
        # the tool that the installer runs.
        file(GLOB components LIST_DIRECTORIES true ${staged}/*)
        foreach(component IN LISTS components)
            if(IS_DIRECTORY ${component})
                list(APPEND roots "${component}|")
            endif()
        endforeach()
        if(CPACK_EXTREMES_PATH_ENTRY)
            get_filename_component(tool ${CPACK_EXTREMES_PATH_ENTRY} NAME)
            set(extra "${CPACK_EXTREMES_PATH_ENTRY}|$PLUGINSDIR/${tool}")
        endif()
        # The uninstaller that it writes into the install folder, as makensis
        # finished it (signed, where it is), copied by the template's
        # !uninstfinalize; taken, so that no later run reads this one's.
        set(uninstaller ${CPACK_TOPLEVEL_DIRECTORY}/uninstall.exe)
        if(NOT EXISTS ${uninstaller})
            message(FATAL_ERROR "${name}: no copy of its uninstaller at ${uninstaller}, "
                "which NSIS.template.in's !uninstfinalize makes")
        endif()
        file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/bill)
        file(RENAME ${uninstaller} ${CPACK_TOPLEVEL_DIRECTORY}/bill/uninstall.exe)
        list(APPEND extra "${CPACK_TOPLEVEL_DIRECTORY}/bill/uninstall.exe|uninstall.exe")
        # The installer is NSIS's own program, its stub and plug-ins, from
        # NSISDIR, with the files that it installs.
        find_program(makensis NAMES ${CPACK_NSIS_EXECUTABLE} makensis REQUIRED)
        execute_process(COMMAND ${makensis} -HDRINFO OUTPUT_VARIABLE defines ERROR_QUIET)
        if(defines MATCHES "NSISDIR=([^,\n]+)")
            set(nsis_dir ${CMAKE_MATCH_1})
            # What of NSISDIR the installer holds: the stub that runs it
            # (the template's Unicode, solid LZMA one, which the uninstaller
            # is too), the plug-ins that the template calls and MUI2's
            # finish page uses (nsDialogs), and MUI2's wizard picture.
            file(READ ${CMAKE_CURRENT_LIST_DIR}/../templates/NSIS.template.in template)
            # A call is a word of its own, "Plugin::Function"; DLLs that
            # System calls, 'kernel32::...', are in quotes.
            string(REGEX MATCHALL "[ \t\n][A-Za-z]+::" plugins "${template}")
            list(TRANSFORM plugins REPLACE "^[ \t\n]|::$" "")
            list(APPEND plugins nsDialogs)
            list(REMOVE_DUPLICATES plugins)
            list(SORT plugins)
            list(APPEND extra "${nsis_dir}/Stubs/lzma_solid-x86-unicode|$EXEPATH"
                "${nsis_dir}/Contrib/Graphics/Wizard/win.bmp|$PLUGINSDIR/modern-wizard.bmp")
            foreach(plugin IN LISTS plugins)
                list(APPEND extra
                    "${nsis_dir}/Plugins/x86-unicode/${plugin}.dll|$PLUGINSDIR/${plugin}.dll")
            endforeach()
            extremes_debian_package(${nsis_dir}/Stubs nsis nsis_version)
            if(NOT nsis STREQUAL "unknown")
                string(REGEX REPLACE ":.*" "" nsis ${nsis})
                execute_process(COMMAND dpkg-query --show
                        "--showformat=\${Architecture}\n\${source:Package}\n\${source:Version}" -- ${nsis}
                    OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
                string(REPLACE "\n" ";" fields "${fields}")
                list(POP_FRONT fields linked_${nsis}_architecture linked_${nsis}_source
                    linked_${nsis}_source_version)
                set(linked_${nsis}_version ${nsis_version})
                set(linked_${nsis}_name nsis)
                # The stub's zlib licence, and the Common Public License of
                # its LZMA decompressor.
                set(linked_${nsis}_licence "Zlib AND CPL-1.0")
                set(carries ${nsis})
            endif()
        endif()
    else()
        continue()
    endif()
    extremes_write_bill_of_materials(${package} ${CPACK_PACKAGE_DIRECTORY}/${name}.cdx.json
        ROOTS ${roots} EXTRA ${extra} CARRIES ${carries})
endforeach()
