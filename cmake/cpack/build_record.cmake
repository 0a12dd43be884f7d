# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages: the record of what made them,
# <package>.buildinfo beside them, in the manner of Debian's .buildinfo:
# each part of the toolchain with its file and the Debian package and
# version it came from (toolchain_versions.cmake), or "not from a package"
# with what the tool says of its version, those packages once
# each, and SOURCE_DATE_EPOCH, the time inside the packages. The same record
# gives the same bytes; it holds no path of the build's own, so that builds
# in other folders have the same record too.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_versions.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/artefacts.cmake)
set(windows "")
if(CPACK_EXTREMES_HOST MATCHES "^Windows")
    set(windows WINDOWS)
endif()
set(tools "")
foreach(tool IN ITEMS archiver=${CPACK_EXTREMES_AR} objcopy=${CPACK_EXTREMES_OBJCOPY}
        strip=${CPACK_EXTREMES_STRIP} dlltool=${CPACK_EXTREMES_DLLTOOL})
    if(tool MATCHES "=.")
        list(APPEND tools ${tool})
    endif()
endforeach()
# What makes the packages of the platform, whichever generator runs, so
# that every generator writes the same record.
set(packers tar gzip)
if(windows)
    list(APPEND packers zip makensis)
    # Signed builds' signer.
    if(NOT "$ENV{EXTREMES_AUTHENTICODE_CERT}" STREQUAL "")
        list(APPEND packers osslsigncode)
    endif()
elseif(CPACK_EXTREMES_HOST MATCHES "^Linux")
    list(APPEND packers dpkg-shlibdeps)
endif()
foreach(program IN LISTS packers)
    find_program(path NAMES ${program} NO_CACHE)
    string(REPLACE "-" "_" role ${program})
    if(path)
        list(APPEND tools ${role}=${path})
    endif()
    unset(path)
endforeach()
set(cxx "")
if(CPACK_EXTREMES_CXX_COMPILER)
    set(cxx CXX_COMPILER ${CPACK_EXTREMES_CXX_COMPILER})
endif()
if(windows)
    # The installer's stub and plug-ins, NSIS's own files, which its nsis
    # package depends on without an exact version.
    find_program(makensis NAMES makensis NO_CACHE)
    if(makensis)
        execute_process(COMMAND ${makensis} -HDRINFO OUTPUT_VARIABLE defines ERROR_QUIET)
        if(defines MATCHES "NSISDIR=([^,\n]+)")
            # The template's: Unicode true, SetCompressor /SOLID lzma.
            list(APPEND tools installer_stub=${CMAKE_MATCH_1}/Stubs/lzma_solid-x86-unicode)
        endif()
    endif()
endif()
extremes_toolchain(toolchain C_COMPILER ${CPACK_EXTREMES_C_COMPILER} ${cxx} ${windows}
    TOOLS ${tools})

# The source: its commit, where git says it, and the source archive that
# this run made, by its SHA-256.
set(commit "not a git work tree")
find_program(git git NO_CACHE)
if(git)
    execute_process(COMMAND ${git} -C ${CPACK_EXTREMES_TREE} rev-parse HEAD
        OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
        set(commit ${head})
        execute_process(COMMAND ${git} -C ${CPACK_EXTREMES_TREE} status --porcelain
                --untracked-files=no
            OUTPUT_VARIABLE changes ERROR_QUIET)
        if(changes)
            string(APPEND commit ", with changes not committed")
        endif()
    endif()
endif()
set(source_archive "")
get_property(artefacts GLOBAL PROPERTY EXTREMES_ARTEFACTS)
foreach(path IN LISTS artefacts)
    get_filename_component(name ${path} NAME)
    if(name STREQUAL "${CPACK_PACKAGE_NAME}-${CPACK_EXTREMES_PACKAGE_VERSION}.tar.gz")
        file(SHA256 ${path} sum)
        set(source_archive "Source-Archive: ${name}, SHA-256 ${sum}\n")
    endif()
endforeach()
set(preset "none: configured by hand")
if(CPACK_EXTREMES_PRESET)
    set(preset ${CPACK_EXTREMES_PRESET})
endif()
set(options "")
foreach(option IN LISTS CPACK_EXTREMES_OPTIONS)
    string(APPEND options " ${option}\n")
endforeach()

set(record "Format: 1.0
Source: ${CPACK_PACKAGE_NAME}
Version: ${CPACK_EXTREMES_PACKAGE_VERSION}
Host: ${CPACK_EXTREMES_HOST}
Build-Type: ${CPACK_EXTREMES_BUILD_TYPE}
Source-Commit: ${commit}
${source_archive}Preset: ${preset}
Options:
${options}Toolchain:
")
set(packages "")
foreach(role IN LISTS toolchain_ROLES)
    set(package ${toolchain_${role}_PACKAGE})
    set(version ${toolchain_${role}_VERSION})
    if(NOT package STREQUAL "unknown")
        set(owner "${package} (= ${version})")
        list(APPEND packages "${owner}")
    else()
        # A tool of the builder's own (below /usr/local, say, or off
        # Debian): what it says of itself, where it is a program.
        set(owner "not from a package")
        set(said "")
        if(NOT role MATCHES "_library$|^compiler_runtime$" AND EXISTS "${toolchain_${role}_PATH}")
            execute_process(COMMAND ${toolchain_${role}_PATH} --version
                OUTPUT_VARIABLE said ERROR_QUIET TIMEOUT 10)
            string(REGEX MATCH "^[^\n]*[^\n ]" said "${said}")
        endif()
        if(said)
            string(APPEND owner " (--version: ${said})")
        endif()
    endif()
    string(APPEND record " ${role}: ${toolchain_${role}_PATH}, ${owner}\n")
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
list(JOIN packages ",\n " packages)
if(NOT packages)
    set(packages unknown)
endif()
string(APPEND record "Installed-Build-Depends:
 ${packages}
Environment:
 SOURCE_DATE_EPOCH=\"$ENV{SOURCE_DATE_EPOCH}\"
")
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.buildinfo "${record}")
extremes_artefact(${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.buildinfo)
