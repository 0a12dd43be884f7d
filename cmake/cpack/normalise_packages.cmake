# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages, before it copies them out:
# makes each the same bytes on any file system and under any umask, where
# CPack takes the order of entries from the directory listing, a .deb's
# Installed-Size from the folders' sizes on disk, and the modes of its ar
# members from the umask.
#  - the archives are packed again from what CPack installed, their entries
#    sorted by path, every folder one of them, the top one first, owned by
#    root, at the one time of the package (archives.cmake);
#  - each .deb gets the Installed-Size that dpkg-gencontrol would give it
#    (each file's length in KiB, rounded up, and 1 for anything else), and
#    its members the mode 0644; its data is kept byte for byte;
#  - the installer is made again from its script, the uninstaller's lists
#    of files and folders to delete sorted (folders deepest first), which
#    CPack writes in the order of the listing. makensis itself takes the
#    files in order of name.
include(${CMAKE_CURRENT_LIST_DIR}/archives.cmake)

# The Installed-Size of the tree in FOLDER, in KiB, as dpkg-gencontrol counts.
function(installed_size folder result)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true ${folder}/*)
    set(size 0)
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK ${entry} OR IS_DIRECTORY ${entry})
            math(EXPR size "${size} + 1")
        else()
            file(SIZE ${entry} bytes)
            math(EXPR size "${size} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()
    set(${result} ${size} PARENT_SCOPE)
endfunction()

function(normalise_deb package)
    set(work ${package}.members)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work}/control ${work}/data)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
        WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    # The members in their order, each header's name, time and owners kept.
    file(SIZE ${package} length)
    set(at 8)
    set(members "")
    while(at LESS length)
        file(READ ${package} header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 0 16 name)
        string(SUBSTRING "${header}" 16 24 time_and_owners)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${name}" name)
        string(STRIP "${size}" size)
        list(APPEND members ${name})
        set(kept_${name} "${time_and_owners}")
        math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
    endwhile()
    list(FILTER members INCLUDE REGEX "^(debian-binary|control\\.tar\\.gz|data\\.tar\\.[a-z]+)$")
    list(LENGTH members count)
    if(NOT count EQUAL 3 OR NOT members MATCHES "control\\.tar\\.gz")
        message(FATAL_ERROR "${package}: members ${members}, not those this script knows")
    endif()
    list(GET members 2 data)

    # The control file with the data's Installed-Size, its archive packed
    # again in the order CPack gave it.
    execute_process(COMMAND ${tar} --extract --preserve-permissions --file=${work}/${data}
        --directory=${work}/data COMMAND_ERROR_IS_FATAL ANY)
    installed_size(${work}/data size)
    execute_process(COMMAND ${tar} --list --file=${work}/control.tar.gz
        OUTPUT_VARIABLE control_files COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" control_files "${control_files}")
    string(REPLACE "\n" ";" control_files "${control_files}")
    execute_process(COMMAND ${tar} --extract --preserve-permissions
        --file=${work}/control.tar.gz --directory=${work}/control COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${work}/control/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n"
        control "${control}")
    file(WRITE ${work}/control/control "${control}")
    execute_process(
        COMMAND ${tar} --create --format=gnu --no-recursion ${owned}
            --directory=${work}/control ${control_files}
        COMMAND ${gzip} -9n
        OUTPUT_FILE ${work}/control.tar.gz
        COMMAND_ERROR_IS_FATAL ANY)

    # The ar archive again: each member 0644, padded to an even length.
    file(WRITE ${work}/magic "!<arch>\n")
    file(WRITE ${work}/padding "\n")
    set(parts ${work}/magic)
    foreach(member IN LISTS members)
        file(SIZE ${work}/${member} size)
        string(LENGTH "${member}" name_length)
        string(LENGTH "${size}" size_length)
        math(EXPR name_padding "16 - ${name_length}")
        math(EXPR size_padding "10 - ${size_length}")
        string(REPEAT " " ${name_padding} name_padding)
        string(REPEAT " " ${size_padding} size_padding)
        file(WRITE ${work}/${member}.header
            "${member}${name_padding}${kept_${member}}100644  ${size}${size_padding}`\n")
        list(APPEND parts ${work}/${member}.header ${work}/${member})
        math(EXPR odd "${size} % 2")
        if(odd)
            list(APPEND parts ${work}/padding)
        endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${parts}
        OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${work})
endfunction()

# Each run of consecutive lines of the text in TEXT_VARIABLE that matches
# LINE, sorted, in REVERSE with REVERSE.
function(sort_runs text_variable line)
    cmake_parse_arguments(PARSE_ARGV 2 sort "REVERSE" "" "")
    set(rest "${${text_variable}}")
    set(text "")
    while(1)
        string(REGEX MATCH "\n(${line}\n)+" run "${rest}")
        if(NOT run)
            break()
        endif()
        # The first of that text is where the first match is.
        string(FIND "${rest}" "${run}" at)
        string(LENGTH "${run}" length)
        string(SUBSTRING "${rest}" 0 ${at} before)
        math(EXPR after "${at} + ${length}")
        string(SUBSTRING "${rest}" ${after} -1 rest)
        string(REGEX MATCHALL "${line}" lines "${run}")
        list(SORT lines)
        if(sort_REVERSE)
            list(REVERSE lines)
        endif()
        list(JOIN lines "\n" sorted)
        string(APPEND text "${before}\n${sorted}\n")
    endwhile()
    set(${text_variable} "${text}${rest}" PARENT_SCOPE)
endfunction()

function(remake_installer package)
    set(script_file ${CPACK_TOPLEVEL_DIRECTORY}/project.nsi)
    file(READ ${script_file} nsis)
    sort_runs(nsis "  Delete \"[^\"\n;]*\"")
    sort_runs(nsis "  RMDir \"[^\"\n;]*\"" REVERSE)
    file(WRITE ${script_file} "${nsis}")
    find_program(makensis NAMES ${CPACK_NSIS_EXECUTABLE} makensis REQUIRED)
    execute_process(COMMAND ${makensis} ${CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS} ${script_file}
            ${CPACK_NSIS_EXECUTABLE_POST_ARGUMENTS}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT EXISTS ${package})
        message(FATAL_ERROR "makensis ${script_file}: ${status}\n${output}")
    endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.tar\\.gz$")
        pack_tar_gz(${package} ${CPACK_TEMPORARY_DIRECTORY})
    elseif(package MATCHES "\\.zip$")
        pack_zip(${package} ${CPACK_TEMPORARY_DIRECTORY})
    elseif(package MATCHES "\\.deb$")
        normalise_deb(${package})
    elseif(CPACK_GENERATOR STREQUAL "NSIS" AND package MATCHES "\\.exe$")
        remake_installer(${package})
    endif()
endforeach()
