# SPDX-License-Identifier: MIT
# Run by cpack once it has installed what a Windows package holds, before it
# packs it: where EXTREMES_AUTHENTICODE_CERT and EXTREMES_AUTHENTICODE_KEY
# name a certificate and its key (PEM files), signs every program and DLL
# there with Authenticode (cmake/scripts/authenticode_sign.cmake), stamped
# by the time-stamp authority at EXTREMES_AUTHENTICODE_TIMESTAMP_URL where
# given. For the installer, also the tool that it runs, and, through
# authenticode.nsh, which the installer's script includes, the uninstaller
# that it writes and the installer itself, as makensis makes them. Without
# a certificate, nothing is signed and authenticode.nsh says nothing: the
# packages are the same bytes as ever.
set(cert $ENV{EXTREMES_AUTHENTICODE_CERT})
set(key $ENV{EXTREMES_AUTHENTICODE_KEY})
set(include_file ${CPACK_TOPLEVEL_DIRECTORY}/authenticode.nsh)
if(NOT cert AND NOT key)
    if(CPACK_GENERATOR STREQUAL "NSIS")
        file(WRITE ${include_file} "; Unsigned: no certificate was given.\n")
    endif()
    return()
endif()
foreach(file IN ITEMS cert key)
    if(NOT EXISTS "${${file}}")
        message(FATAL_ERROR "EXTREMES_AUTHENTICODE_CERT and EXTREMES_AUTHENTICODE_KEY must both "
            "name PEM files: the ${file} \"${${file}}\" is not there")
    endif()
    # Relative to where cpack runs, for makensis, which runs elsewhere.
    file(REAL_PATH "${${file}}" ${file} BASE_DIRECTORY "$ENV{PWD}")
endforeach()
find_program(osslsigncode osslsigncode REQUIRED)
find_program(touch touch REQUIRED)
set(epoch $ENV{SOURCE_DATE_EPOCH})
set(sign ${CMAKE_COMMAND} -DCERT=${cert} -DKEY=${key}
    -DTIMESTAMP_URL=$ENV{EXTREMES_AUTHENTICODE_TIMESTAMP_URL} -DEPOCH=${epoch}
    -DDESCRIPTION=${CPACK_PACKAGE_NAME} -DURL=${CPACK_PACKAGE_HOMEPAGE_URL}
    -DOSSLSIGNCODE=${osslsigncode})
set(script ${CPACK_EXTREMES_AUTHENTICODE_SCRIPT})

file(GLOB_RECURSE binaries ${CPACK_TEMPORARY_DIRECTORY}/*.exe ${CPACK_TEMPORARY_DIRECTORY}/*.dll)
if(CPACK_GENERATOR STREQUAL "NSIS" AND CPACK_EXTREMES_PATH_ENTRY)
    # A signed copy of the tool, for the installer to hold.
    get_filename_component(tool ${CPACK_EXTREMES_PATH_ENTRY} NAME)
    file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/signed)
    file(COPY_FILE ${CPACK_EXTREMES_PATH_ENTRY} ${CPACK_TOPLEVEL_DIRECTORY}/signed/${tool})
    set(CPACK_EXTREMES_PATH_ENTRY ${CPACK_TOPLEVEL_DIRECTORY}/signed/${tool})
    list(APPEND binaries ${CPACK_EXTREMES_PATH_ENTRY})
endif()
find_program(stat stat REQUIRED)
find_program(chmod chmod REQUIRED)
set(folders "")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${stat} -c %a -- ${binary}
        OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${sign} -DFILE=${binary} -P ${script} COMMAND_ERROR_IS_FATAL ANY)
    # The signed file replaces the binary with the umask's mode: its own
    # mode again, and the packages' one time (reproducible_times.cmake),
    # for it and for the folder, whose time the replacing changed.
    get_filename_component(folder ${binary} DIRECTORY)
    list(APPEND folders ${folder})
    execute_process(COMMAND ${chmod} ${mode} -- ${binary} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${touch} -d @${epoch} -- ${binary} COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS "- signed: ${binary}")
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
    execute_process(COMMAND ${touch} -d @${epoch} -- ${folder} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

if(CPACK_GENERATOR STREQUAL "NSIS")
    list(JOIN sign "\" \"" command)
    set(command "\"${command}\" \"-DFILE=%1\" -P \"${script}\"")
    file(WRITE ${include_file} "; Signed with ${cert}.
!uninstfinalize '${command}' = 0
!finalize '${command}' = 0
")
endif()
