# SPDX-License-Identifier: MIT
# Packages that are the same bytes wherever and whenever they are made: every
# time inside them is SOURCE_DATE_EPOCH when cpack runs with it, and otherwise
# the time of the newest entry in the changelog, as Debian's own tools take
# it. The order of entries, their sizes and modes are set once the packages
# are made (cmake/cpack/normalise_packages.cmake); the PE time stamps are
# the toolchain's.
include(${CMAKE_CURRENT_LIST_DIR}/changelog_time.cmake)
extremes_changelog_time(${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    CPACK_EXTREMES_CHANGELOG_EPOCH)
# Read again when the changelog changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/reproducible_times.cmake)
list(APPEND CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/normalise_packages.cmake)
