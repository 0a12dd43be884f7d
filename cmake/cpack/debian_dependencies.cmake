# SPDX-License-Identifier: MIT
# Read by cpack for the Debian packages: the shared library's package
# depends on what dpkg-shlibdeps finds that the library needs, as CPack's
# own SHLIBDEPS would find it.
include(${CPACK_EXTREMES_DEBIAN_DIR}/library.cmake)
# For the packages' architecture, and so the target's C library (libc6:arm64,
# say, installed beside the build machine's), also in CPack's own run of
# dpkg-shlibdeps for the program.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
# dpkg-shlibdeps wants to run in a source package's folder, and warns that
# the library is not in a package's yet.
set(work_dir ${CPACK_EXTREMES_DEBIAN_DIR}/shlibdeps)
file(MAKE_DIRECTORY ${work_dir}/debian)
file(TOUCH ${work_dir}/debian/control)
execute_process(COMMAND dpkg-shlibdeps -O ${EXTREMES_SHARED_LIBRARY}
    WORKING_DIRECTORY ${work_dir}
    OUTPUT_VARIABLE substvars
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps: ${errors}")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${substvars}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS ${CMAKE_MATCH_1})
