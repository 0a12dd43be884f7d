# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place, in the components that the Debian
# packages are made of: the program, the shared library as programs load
# it, and what building against the library needs.
include(CMakePackageConfigHelpers)

set(EXTREMES_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/extremes)
set(EXTREMES_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(EXTREMES_BUILD_PROGRAM)
    install(TARGETS extremes RUNTIME COMPONENT program)
endif()
install(TARGETS extremes_shared EXPORT extremesTargets
    RUNTIME COMPONENT runtime
    LIBRARY COMPONENT runtime NAMELINK_COMPONENT development
        # A library is loaded, not run.
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    ARCHIVE COMPONENT development
    FILE_SET HEADERS COMPONENT development)
# The same headers again, as both targets give them to their callers.
install(TARGETS extremes_static EXPORT extremesTargets
    ARCHIVE COMPONENT development
    FILE_SET HEADERS COMPONENT development)
if(MINGW)
    install(FILES ${PROJECT_BINARY_DIR}/src/extremes.lib
        DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()

# The CMake package: extremes::static, extremes::shared, and
# extremes::extremes for the static library.
install(EXPORT extremesTargets
    NAMESPACE extremes::
    DESTINATION ${EXTREMES_CMAKE_DIR}
    COMPONENT development)
configure_package_config_file(cmake/extremesConfig.cmake.in
    ${PROJECT_BINARY_DIR}/extremesConfig.cmake
    INSTALL_DESTINATION ${EXTREMES_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/extremesConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/extremesConfig.cmake
    ${PROJECT_BINARY_DIR}/extremesConfigVersion.cmake
    DESTINATION ${EXTREMES_CMAKE_DIR}
    COMPONENT development)

# The pkg-config file finds the prefix from where it stands, so that an
# installed tree or an unpacked archive may be moved.
file(RELATIVE_PATH pkgconfig_to_prefix /${EXTREMES_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" pkgconfig_to_prefix ${pkgconfig_to_prefix})
foreach(dir IN ITEMS INCLUDEDIR LIBDIR)
    if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
        set(pkgconfig_${dir} ${CMAKE_INSTALL_${dir}})
    else()
        set(pkgconfig_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
configure_file(cmake/extremes.pc.in ${PROJECT_BINARY_DIR}/extremes.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/extremes.pc
    DESTINATION ${EXTREMES_PKGCONFIG_DIR}
    COMPONENT development)

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

if(NOT UNIX)
    return()
endif()

# Manual pages, compressed as Debian wants them: at the most, with no name
# or time inside, so that every build makes the same bytes.
find_program(EXTREMES_GZIP gzip REQUIRED)
function(extremes_compress source result)
    get_filename_component(name ${source} NAME)
    set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${EXTREMES_GZIP} -9nf ${copy}
        DEPENDS ${source}
        VERBATIM)
    set(${result} ${copy}.gz PARENT_SCOPE)
endfunction()

extremes_compress(${PROJECT_SOURCE_DIR}/doc/maximum.3 maximum_page)
# minimum(3) is the same page.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/compressed)
file(CREATE_LINK maximum.3.gz ${PROJECT_BINARY_DIR}/compressed/minimum.3.gz SYMBOLIC)
install(FILES ${maximum_page} ${PROJECT_BINARY_DIR}/compressed/minimum.3.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
set(pages ${maximum_page})
if(EXTREMES_BUILD_PROGRAM)
    extremes_compress(${PROJECT_SOURCE_DIR}/doc/extremes.1 program_page)
    install(FILES ${program_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
    list(APPEND pages ${program_page})
endif()
add_custom_target(extremes_manual_pages ALL DEPENDS ${pages})
