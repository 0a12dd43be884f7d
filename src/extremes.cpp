/*
 * Finds the greatest or the least of three ints by carrying a candidate through two comparisons,
 * with no shared state.
 */
#include "extremes.hpp"

int maximum(int first, int second, int third) noexcept {
    int candidate = first;
    if (second > candidate) {
        candidate = second;
    }
    if (third > candidate) {
        candidate = third;
    }
    return candidate;
}

int minimum(int first, int second, int third) noexcept {
    int candidate = first;
    if (second < candidate) {
        candidate = second;
    }
    // For 4, -1, 2 the candidate is already -1, so 2 is passed over.
    if (third < candidate) {
        candidate = third;
    }
    return candidate;
}
