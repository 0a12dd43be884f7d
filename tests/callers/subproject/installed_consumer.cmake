# SPDX-License-Identifier: MIT
# Installs the parent's build BUILD into BUILD/installed, then builds and
# tests the project CONSUMER against it:
#
#   cmake -DBUILD=... -DCONSUMER=... -DGENERATOR=... -DMAKE=... -P installed_consumer.cmake
set(prefix ${BUILD}/installed)
file(REMOVE_RECURSE ${prefix} ${BUILD}/consumer)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND}
    --build-and-test ${CONSUMER} ${BUILD}/consumer
    --build-generator ${GENERATOR} --build-makeprogram ${MAKE}
    --build-options -DCMAKE_PREFIX_PATH=${prefix}
    --test-command ${CMAKE_CTEST_COMMAND} --output-on-failure
    COMMAND_ERROR_IS_FATAL ANY)
