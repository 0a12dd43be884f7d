# SPDX-License-Identifier: MIT
# Makes the generic archive NAME.tar.gz in OUTPUT with the build's CPack
# configuration, and unpacks it there, into OUTPUT/NAME:
#
#   cmake -DCPACK=... -DBUILD=... -DOUTPUT=... -DNAME=... -P unpack_archive.cmake
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${CPACK} -G TGZ --config ${BUILD}/CPackConfig.cmake -B ${OUTPUT}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${OUTPUT}/${NAME}.tar.gz)
    message(FATAL_ERROR "CPack made no ${NAME}.tar.gz")
endif()
file(ARCHIVE_EXTRACT INPUT ${OUTPUT}/${NAME}.tar.gz DESTINATION ${OUTPUT})
