// SPDX-License-Identifier: MIT
#include <climits>

#include <gtest/gtest.h>

#include "extremes.h"

namespace {

// Checks maximum and minimum against a fixed table: a row holds three arguments with the least and
// the greatest expected of them, and a single test walks the rows, calling both functions on the
// same arguments.
struct case_row {
    int first;
    int second;
    int third;
    int least;
    int greatest;
};

constexpr case_row cases[] = {
    // every order of three distinct values
    {1, 2, 3, 1, 3},
    {1, 3, 2, 1, 3},
    {2, 1, 3, 1, 3},
    {2, 3, 1, 1, 3},
    {3, 1, 2, 1, 3},
    {3, 2, 1, 1, 3},
    // ties
    {7, 7, 7, 7, 7},
    {4, 9, 9, 4, 9},
    {9, 9, 4, 4, 9},
    {2, 2, 8, 2, 8},
    {8, 2, 2, 2, 8},
    {5, 1, 5, 1, 5},
    // signed comparison
    {-1, -5, -3, -5, -1},
    {-1, 0, 1, -1, 1},
    {0, -2147483647, 5, -2147483647, 5},
    // the ends of the range
    {INT_MIN, INT_MAX, 0, INT_MIN, INT_MAX},
    {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX},
    {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
    {INT_MAX, INT_MAX - 1, INT_MIN + 1, INT_MIN + 1, INT_MAX},
};

TEST(Extremes, PickTheLeastAndTheGreatestOfThree) {
    for (const case_row& row : cases) {
        // The expectations show only the two values compared, so the trace adds the row's
        // arguments to a failure's message. A mismatch does not end the loop: the rows after it
        // are still checked.
        SCOPED_TRACE(testing::Message() << row.first << ", " << row.second << ", " << row.third);
        EXPECT_EQ(maximum(row.first, row.second, row.third), row.greatest);
        EXPECT_EQ(minimum(row.first, row.second, row.third), row.least);
    }
}

}  // namespace
