# SPDX-License-Identifier: MIT
# What this run of cpack made, for SHA256SUMS (checksums.cmake): each
# script that writes an artefact beside the packages names it here. A
# global property lives as long as the cpack run, across its generators,
# and no longer, so a file left by an earlier run or put there by hand is
# never named.
function(extremes_artefact path)
    set_property(GLOBAL APPEND PROPERTY EXTREMES_ARTEFACTS ${path})
endfunction()

# Where the environment's EXTREMES_SIGNING_KEY names an OpenPGP key in
# gpg's keyring, FILE.asc, FILE's detached, armoured signature; otherwise
# there is none, and an earlier one is removed. A key that gpg cannot sign
# with fails the packaging rather than leave the file unsigned.
function(extremes_signature file)
    file(REMOVE ${file}.asc)
    if("$ENV{EXTREMES_SIGNING_KEY}" STREQUAL "")
        return()
    endif()
    find_program(gpg NAMES gpg gpg2 REQUIRED)
    execute_process(COMMAND ${gpg} --batch --yes --armor --detach-sign
            --local-user $ENV{EXTREMES_SIGNING_KEY} --output ${file}.asc ${file}
        RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${file} not signed with $ENV{EXTREMES_SIGNING_KEY}: ${error}")
    endif()
    message(STATUS "- signature: ${file}.asc generated.")
endfunction()

# The same for an artefact, whose signature is one too, for SHA256SUMS.
function(extremes_sign file)
    extremes_signature(${file})
    if(EXISTS ${file}.asc)
        extremes_artefact(${file}.asc)
    endif()
endfunction()
