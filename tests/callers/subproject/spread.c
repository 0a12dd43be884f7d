/* SPDX-License-Identifier: MIT */
/* A library of the parent's own, which calls the library's functions. */
#include <extremes.h>

int spread(int first, int second, int third);

int spread(int first, int second, int third) {
    return maximum(first, second, third) - minimum(first, second, third);
}
