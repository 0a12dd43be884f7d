# SPDX-License-Identifier: MIT
# The library configured with absolute include and library folders outside
# its prefix, as packagers that split a package's outputs configure it,
# installed, and the CMake package's consumer built and run against it:
#
#   cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -DMAKE=... -DC_COMPILER=...
#         -DCXX_COMPILER=... -DCTEST=... -P absolute_dirs.cmake
#
# The install goes to a temporary folder outside the source and build
# trees, where CMake refuses absolute include folders, and is removed
# after.
find_program(mktemp mktemp REQUIRED)
execute_process(COMMAND ${mktemp} -d OUTPUT_VARIABLE split OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(REMOVE_RECURSE ${split})
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command}: ${status}")
    endif()
endfunction()

file(REMOVE_RECURSE ${BINARY})
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}/library -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release
    -DEXTREMES_BUILD_PROGRAM=OFF -DEXTREMES_PACKAGE=OFF
    -DCMAKE_INSTALL_PREFIX=${split}/out
    -DCMAKE_INSTALL_INCLUDEDIR=${split}/dev/include
    -DCMAKE_INSTALL_LIBDIR=${split}/lib)
run(${CMAKE_COMMAND} --build ${BINARY}/library)
run(${CMAKE_COMMAND} --install ${BINARY}/library)
# The pkg-config file, outside the prefix, names the prefix.
file(STRINGS ${split}/lib/pkgconfig/extremes.pc prefix REGEX "^prefix=")
if(NOT prefix STREQUAL "prefix=${split}/out")
    file(REMOVE_RECURSE ${split})
    message(FATAL_ERROR "extremes.pc outside its prefix ${split}/out says ${prefix}")
endif()
run(${CTEST} --build-and-test ${CMAKE_CURRENT_LIST_DIR}/cmake_package ${BINARY}/consumer
    --build-generator ${GENERATOR}
    --build-makeprogram ${MAKE}
    --build-options -Dextremes_DIR=${split}/lib/cmake/extremes
        -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    --test-command ${CTEST} --output-on-failure)
file(REMOVE_RECURSE ${split})
