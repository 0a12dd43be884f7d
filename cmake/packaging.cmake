# What `cmake --install` puts in place, and the archives CPack makes of it.
include(CMakePackageConfigHelpers)

set(EXTREMES_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/extremes)

install(TARGETS extremes RUNTIME)
install(TARGETS extremes_library EXPORT extremesTargets ARCHIVE)
install(FILES src/extremes.hpp TYPE INCLUDE)
install(EXPORT extremesTargets
    NAMESPACE extremes::
    DESTINATION ${EXTREMES_CMAKE_DIR})

configure_package_config_file(cmake/extremesConfig.cmake.in
    ${PROJECT_BINARY_DIR}/extremesConfig.cmake
    INSTALL_DESTINATION ${EXTREMES_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/extremesConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/extremesConfig.cmake
    ${PROJECT_BINARY_DIR}/extremesConfigVersion.cmake
    DESTINATION ${EXTREMES_CMAKE_DIR})

if(UNIX)
    install(FILES doc/extremes.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# extremes-<version>-Linux.tar.gz, extremes-<version>-win64.zip
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_VENDOR "extremes")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
