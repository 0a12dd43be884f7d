/* SPDX-License-Identifier: MIT */
#include "extremes.h"

int maximum(int first, int second, int third) {
    int candidate = first;
    if (second > candidate) {
        candidate = second;
    }
    /* The candidate already holds the greater of the first two, so one comparison is enough: 2, 7,
       5 keeps 7. */
    if (third > candidate) {
        candidate = third;
    }
    return candidate;
}

int minimum(int first, int second, int third) {
    int candidate = first;
    if (second < candidate) {
        candidate = second;
    }
    /* Compared with the lesser so far, not with first: 3, 1, 2 keeps 1. */
    if (third < candidate) {
        candidate = third;
    }
    return candidate;
}
