/* SPDX-License-Identifier: MIT */
/* Included before everything in C++ built against musl
 * (cmake/toolchains/musl.cmake). libstdc++'s <bits/os_defines.h>, as
 * configured for glibc, takes glibc's version from __GLIBC_PREREQ; musl's
 * <features.h> does not define it. Musl is no glibc of any version: each
 * glibc-only path is left out. */
#ifndef __GLIBC_PREREQ
#define __GLIBC_PREREQ(major, minor) 0
#endif
