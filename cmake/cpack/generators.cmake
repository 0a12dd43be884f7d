# SPDX-License-Identifier: MIT
# Read by cpack for each generator that it runs.
# Before it packs: a released version only from the tree that released it.
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/released_tree.cmake)
if(CPACK_GENERATOR STREQUAL "TGZ" AND DEFINED CPACK_EXTREMES_ARCHIVE_MISSING)
    message(FATAL_ERROR "No ${CPACK_PACKAGE_FILE_NAME}.tar.gz: ${CPACK_EXTREMES_ARCHIVE_MISSING}; "
        "the Debian packages alone: cpack -G DEB")
endif()
if(CPACK_GENERATOR STREQUAL "TGZ" AND DEFINED CPACK_EXTREMES_ARCHIVE_PROJECT)
    # The archive's own tree: a plain lib/ and a relocatable extremes.pc.
    set(CPACK_INSTALL_CMAKE_PROJECTS ${CPACK_EXTREMES_ARCHIVE_PROJECT})
    # The debug information of its binaries beside it.
    list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debug_archive.cmake)
    if(DEFINED CPACK_EXTREMES_SOURCE_DIR)
        # The source archive beside it.
        list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/source_archive.cmake)
    endif()
elseif(CPACK_GENERATOR STREQUAL "ZIP" AND DEFINED CPACK_EXTREMES_DEBUG_DIR)
    # The debug information beside it.
    list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debug_archive.cmake)
elseif(CPACK_GENERATOR STREQUAL "NSIS")
    # NSIS's notices beside the zip's, for what of NSIS the installer is.
    list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/installer_notices.cmake)
elseif(CPACK_GENERATOR STREQUAL "DEB")
    include(${CMAKE_CURRENT_LIST_DIR}/debian_dependencies.cmake)
endif()
# Whatever the generator, the record of the build and, last, the checksums
# of every artefact beside the packages, the record's among them.
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/build_record.cmake
    ${CMAKE_CURRENT_LIST_DIR}/checksums.cmake)
