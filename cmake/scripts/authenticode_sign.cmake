# SPDX-License-Identifier: MIT
# Signs the Windows binary FILE in place with Authenticode, with the
# certificate CERT and its key KEY (PEM files), stamped by the time-stamp
# authority at TIMESTAMP_URL where given. Its signing time is EPOCH, so
# that the same key signs the same binary into the same bytes.
#
#   cmake -DFILE=... -DCERT=... -DKEY=... [-DTIMESTAMP_URL=...] -DEPOCH=...
#         -DDESCRIPTION=... -DURL=... -DOSSLSIGNCODE=... -P authenticode_sign.cmake
set(stamp "")
if(TIMESTAMP_URL)
    set(stamp -ts ${TIMESTAMP_URL})
endif()
set(signed ${FILE}.signed)
file(REMOVE ${signed})
execute_process(COMMAND ${OSSLSIGNCODE} sign -certs ${CERT} -key ${KEY} -h sha256
        -n ${DESCRIPTION} -i ${URL} -time ${EPOCH} ${stamp} -in ${FILE} -out ${signed}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${signed})
    message(FATAL_ERROR "osslsigncode could not sign ${FILE}:\n${output}")
endif()
file(RENAME ${signed} ${FILE})
