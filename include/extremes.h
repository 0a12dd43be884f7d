/* SPDX-License-Identifier: MIT */
#ifndef EXTREMES_H
#define EXTREMES_H

/*
 * The greatest and the least of three int values, for C, C++ and any
 * language that can call C. Ties keep the earlier argument, and only
 * comparisons are made, so every int is a valid argument.
 *
 * maximum and minimum are global C names: a program that links this library
 * cannot have functions of its own with those names.
 */

#define EXTREMES_VERSION_MAJOR 2
#define EXTREMES_VERSION_MINOR 3
#define EXTREMES_VERSION_PATCH 0
/* The same as a string; the build checks that it matches the parts. */
#define EXTREMES_VERSION "2.3.0"
/* 20100 for 2.1.0, for comparisons in #if. */
#define EXTREMES_VERSION_NUMBER                                                                    \
    (EXTREMES_VERSION_MAJOR * 10000 + EXTREMES_VERSION_MINOR * 100 + EXTREMES_VERSION_PATCH)

/*
 * EXTREMES_API marks the library's interface. On Windows it is an export
 * while the shared library is built (its CMake target defines
 * EXTREMES_BUILDING_SHARED) and nothing otherwise: the declarations are not
 * dllimport, so a caller that defines nothing links the static library or
 * either import library alike, whose stubs jump into extremes.dll. With GCC
 * and clang elsewhere it is visibility("default"), for the shared library
 * and its callers alike: the library is built with hidden visibility, and
 * these two functions are all that it exports. Where EXTREMES_STATIC is
 * defined it is nothing: the static library's CMake target defines that for
 * the library and its callers, so that the functions stay hidden in any
 * shared object that links the static library. Callers need define
 * nothing: EXTREMES_STATIC, which the static library's callers once had to
 * define, is still accepted. A caller may also define EXTREMES_API itself.
 */
#if !defined(EXTREMES_API)
#if defined(_WIN32)
#if defined(EXTREMES_BUILDING_SHARED)
#define EXTREMES_API __declspec(dllexport)
#else
#define EXTREMES_API
#endif
#elif defined(__GNUC__) && !defined(EXTREMES_STATIC)
#define EXTREMES_API __attribute__((visibility("default")))
#else
#define EXTREMES_API
#endif
#endif

#if defined(__cplusplus)
/* _MSVC_LANG: Visual C++ gives its real standard there, as __cplusplus
 * says 199711L unless /Zc:__cplusplus is set. */
#if __cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L)
#define EXTREMES_NOEXCEPT noexcept
#else
#define EXTREMES_NOEXCEPT throw()
#endif
extern "C" {
#else
#define EXTREMES_NOEXCEPT
#endif

EXTREMES_API int maximum(int first, int second, int third) EXTREMES_NOEXCEPT;
EXTREMES_API int minimum(int first, int second, int third) EXTREMES_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif
