# SPDX-License-Identifier: MIT
# Included at the end of project(): find_package then searches as on a
# system with no multiarch folders, where only lib/ is known.
set(CMAKE_LIBRARY_ARCHITECTURE "")
