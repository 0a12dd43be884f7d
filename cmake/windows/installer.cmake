# SPDX-License-Identifier: MIT
# The Windows packages.
# The optimised builds are stripped when linked (cmake/mingw-w64-x86_64.cmake):
# strip itself would write the time into the PE header.
set(CPACK_STRIP_FILES OFF)
