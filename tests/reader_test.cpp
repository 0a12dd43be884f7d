#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "memory_source.hpp"
#include "reader.hpp"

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

TEST(Reader, ReadsThePatternLikeTheRuntimeWithDefinedValues) {
    // The whole input at once, and cut into spans of every small size.
    for (const std::size_t span_size :
         {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
        for (const reading& row : readings) {
            SCOPED_TRACE(testing::Message() << '"' << row.input << "\" in spans of " << span_size);
            memory_source source(row.input, span_size);
            int first = -1;
            int second = -1;
            int third = -1;
            EXPECT_EQ(read_numbers(source, first, second, third), row.count);
            EXPECT_EQ(first, row.first);
            EXPECT_EQ(second, row.second);
            EXPECT_EQ(third, row.third);
            EXPECT_EQ(source.position(), row.stop);
            EXPECT_TRUE(source.given_back());
            EXPECT_LE(source.reads_at_end(), 1) << "asked for more after the end of input";
        }
    }
}

TEST(Reader, ConsumesEveryDigitOfAVeryLongNumber) {
    for (const char digit : {'0', '9'}) {
        const std::string input = "-" + std::string(1 << 20, digit) + ", 5, 6 rest";
        memory_source source(input);
        int first = 0;
        int second = 0;
        int third = 0;
        EXPECT_EQ(read_numbers(source, first, second, third), 3);
        EXPECT_EQ(first, digit == '0' ? 0 : INT_MIN);
        EXPECT_EQ(second, 5);
        EXPECT_EQ(third, 6);
        EXPECT_EQ(source.position(), input.size() - 5);
    }
}

TEST(Reader, SkipsAnyAmountOfWhiteSpace) {
    const std::string input =
        std::string(1 << 20, ' ') + "3," + std::string(1 << 20, '\n') + "1,\t2";
    memory_source source(input);
    int first = 0;
    int second = 0;
    int third = 0;
    EXPECT_EQ(read_numbers(source, first, second, third), 3);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 2);
    EXPECT_EQ(source.position(), input.size());
}

}  // namespace
