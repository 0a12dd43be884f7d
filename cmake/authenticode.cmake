# SPDX-License-Identifier: MIT
# The Windows packages' binaries signed with Authenticode at packaging time,
# where the environment of cpack names a certificate and its key:
#   EXTREMES_AUTHENTICODE_CERT, EXTREMES_AUTHENTICODE_KEY   PEM files
#   EXTREMES_AUTHENTICODE_TIMESTAMP_URL                     optional, RFC 3161
# (cmake/cpack/authenticode.cmake). The build itself is never signed.
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/authenticode.cmake)
set(CPACK_EXTREMES_AUTHENTICODE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/scripts/authenticode_sign.cmake)
