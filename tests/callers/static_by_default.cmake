# SPDX-License-Identifier: MIT
# What callers linked before there was a shared library: extremes::extremes
# stays the static library.
get_target_property(kind extremes::extremes TYPE)
if(NOT kind STREQUAL "STATIC_LIBRARY")
    message(FATAL_ERROR "extremes::extremes is a ${kind}, not the static library")
endif()
