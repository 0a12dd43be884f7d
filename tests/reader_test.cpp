// SPDX-License-Identifier: MIT
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "memory_source.hpp"
#include "reader.hpp"
#include "reading_oracle.hpp"

namespace {

using namespace std::string_literals;

struct reading {
    std::string input;
    int count;  // numbers read
    int first;  // the three numbers as the program sees them
    int second;
    int third;
    std::size_t stop;  // characters consumed
};

const reading readings[] = {
    {"4, -7, 12", 3, 4, -7, 12, 9},
    {"1,2,3", 3, 1, 2, 3, 5},
    {"+3, 2, 1", 3, 3, 2, 1, 8},
    {" \t 8, 3, 6", 3, 8, 3, 6, 10},
    {"9,\n5,\n7\n", 3, 9, 5, 7, 7},
    {" \t\n\r\v\f1,\f\v\r2,\n\t 3", 3, 1, 2, 3, 17},
    {"1,2,   \n\n   3", 3, 1, 2, 3, 13},
    {"-2147483648, 0, 2147483647", 3, INT_MIN, 0, INT_MAX, 26},
    {"-0, +0, 007", 3, 0, 0, 7, 11},
    // the rest of the line stays unread
    {"1, 2, 3 and more\n", 3, 1, 2, 3, 7},
    {"1, 2, 3\n4, 5, 6\n", 3, 1, 2, 3, 7},
    {"1, 2, 3,", 3, 1, 2, 3, 7},
    {"1, 2, 34x", 3, 1, 2, 34, 8},
    // a comma must follow the number at once
    {"1 , 2 , 3", 1, 1, 1, 1, 1},
    {"1 2 3", 1, 1, 1, 1, 1},
    {"1;2;3", 1, 1, 1, 1, 1},
    {"1,,2", 1, 1, 1, 1, 2},
    {"5, 9 , 2", 2, 5, 9, 9, 4},
    // missing numbers stand as the last one read, or 0
    {"", 0, 0, 0, 0, 0},
    {" \n\t ", 0, 0, 0, 0, 4},
    {"5", 1, 5, 5, 5, 1},
    {"5,", 1, 5, 5, 5, 2},
    {"5, ", 1, 5, 5, 5, 3},
    {"5, 9", 2, 5, 9, 9, 4},
    {"-3, 8,\n", 2, -3, 8, 8, 7},
    // what is not a number; a sign before a non-digit stays consumed
    {"abc", 0, 0, 0, 0, 0},
    {"-x", 0, 0, 0, 0, 1},
    {"+", 0, 0, 0, 0, 1},
    {"+-1", 0, 0, 0, 0, 1},
    {"- 1", 0, 0, 0, 0, 1},
    {"7, x, 3", 1, 7, 7, 7, 3},
    {"7, -, 3", 1, 7, 7, 7, 4},
    {"0x10, 2, 3", 1, 0, 0, 0, 1},
    {"1.5, 2, 3", 1, 1, 1, 1, 1},
    {"1e3, 2, 3", 1, 1, 1, 1, 1},
    {"1\0, 2, 3"s, 1, 1, 1, 1, 1},
    {"\u0661, 2, 3", 0, 0, 0, 0, 0},   // ARABIC-INDIC DIGIT ONE
    {"\u00a01, 2, 3", 0, 0, 0, 0, 0},  // NO-BREAK SPACE
    // out of range: every digit is read, the value clamps to the nearest end
    {"2147483648, -2147483649, 99999999999", 3, INT_MAX, INT_MIN, INT_MAX, 36},
    {"-99999999999999999999999, 1, 2", 3, INT_MIN, 1, 2, 30},
    {"4294967297, 1, 2", 3, INT_MAX, 1, 2, 16},
    {"+2147483647, -2147483647, 2147483646", 3, INT_MAX, -INT_MAX, 2147483646, 36},
    {"00000000000000000000000000042, 1, 2", 3, 42, 1, 2, 35},
};

// Reads `row.input` handed over in spans of the given sizes, and expects
// what the row says, whatever the cuts, and what the C runtime's sscanf and
// strtoll and the pattern's rules read (tests/reading_oracle.hpp). The
// source is asked at its end only when the reading gets there, and then
// once: at a terminal, asking again would wait for input that the program
// must not read.
void expect_reading(const reading& row, const std::vector<std::size_t>& span_sizes) {
    memory_source source(row.input, span_sizes);
    int first = -1;
    int second = -1;
    int third = -1;
    EXPECT_EQ(read_numbers(source, first, second, third), row.count);
    EXPECT_EQ(first, row.first);
    EXPECT_EQ(second, row.second);
    EXPECT_EQ(third, row.third);
    EXPECT_EQ(source.position(), row.stop);
    EXPECT_TRUE(source.given_back());
    EXPECT_EQ(source.reads_at_end(), row.stop == row.input.size() ? 1 : 0);
    EXPECT_EQ(oracle::check(row.input, span_sizes), "");
}

std::string describe(const std::vector<std::size_t>& span_sizes) {
    std::string out = span_sizes.empty() ? "in one span" : "in spans of";
    for (const std::size_t size : span_sizes) {
        out += ' ' + std::to_string(size);
    }
    return out;
}

TEST(Reader, ReadsThePatternLikeTheRuntimeWithDefinedValues) {
    // The whole input at once, and cut into spans of every small size.
    const std::vector<std::size_t> cuts[] = {{}, {1}, {2}, {3}, {5}, {7}, {8}, {3, 1, 2}};
    for (const std::vector<std::size_t>& span_sizes : cuts) {
        for (const reading& row : readings) {
            SCOPED_TRACE(testing::Message() << '"' << row.input << "\" " << describe(span_sizes));
            expect_reading(row, span_sizes);
        }
    }
}

TEST(Reader, TakesLongRunsWholeAcrossSpans) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    const std::string blanks(mib, ' ');
    std::string white_space;
    for (std::size_t i = 0; i < mib; ++i) {
        white_space += " \t\n\v\f\r"[i % 6];
    }
    const std::string zeros(mib, '0');
    const std::string nines(mib, '9');

    const reading long_readings[] = {
        {blanks + "3," + white_space + "1,\t2", 3, 3, 1, 2, 2 * mib + 6},
        {white_space, 0, 0, 0, 0, mib},
        {"7," + white_space, 1, 7, 7, 7, mib + 2},
        {"7," + white_space + "x", 1, 7, 7, 7, mib + 2},
        // every digit is consumed, whatever it changes in the value
        {"-" + zeros + ", 5, 6 rest", 3, 0, 5, 6, mib + 7},
        {"-" + nines + ", 5, 6 rest", 3, INT_MIN, 5, 6, mib + 7},
        {zeros + "2147483647, 1, 2", 3, INT_MAX, 1, 2, mib + 16},
        {"1, " + zeros + "2147483648" + nines + ", 2", 3, 1, INT_MAX, 2, 2 * mib + 16},
        {"1, -" + zeros + "42, " + zeros, 3, 1, -42, 0, 2 * mib + 8},
        {zeros + ",", 1, 0, 0, 0, mib + 1},
    };
    // Cuts that fall inside a run, on a block's edge and next to it.
    const std::vector<std::size_t> cuts[] = {{}, {1}, {15}, {16}, {17}, {4093}, {5, 64, 1, 33}};
    for (const std::vector<std::size_t>& span_sizes : cuts) {
        for (const reading& row : long_readings) {
            SCOPED_TRACE(testing::Message()
                         << '"' << row.input.substr(0, 40) << "...\" (" << row.input.size()
                         << " characters) " << describe(span_sizes));
            expect_reading(row, span_sizes);
        }
    }
}

}  // namespace
