#ifndef EXTREMES_READER_HPP
#define EXTREMES_READER_HPP

#include <concepts>
#include <cstdint>
#include <limits>

// Reads "%d, %d, %d" the way the C runtime's formatted input does, from any
// source of characters: get() returns the next character as an unsigned char
// value or end_of_input, and unget(c) pushes back the character just read
// (unget(end_of_input) does nothing).
//
// Where it differs from the runtime, it does so on purpose:
// - a number outside the int range is read to its last digit and clamps to
//   the nearest end of the range, instead of being undefined;
// - only the six ASCII white-space characters and the digits 0 to 9 count,
//   whatever the locale says;
// - memory stays constant, however long a number or a run of white space.

inline constexpr int end_of_input = -1;

template <class Source>
concept character_source = requires(Source& source, int character) {
    { source.get() } -> std::same_as<int>;
    source.unget(character);
};

namespace reader_detail {

constexpr bool is_space(int c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// Reads the digits that start at `c`, leaving in `c` the character after
// them. Digits past the limit change nothing but are still consumed; the
// limit keeps the product far inside 64 bits.
template <character_source Source>
int read_digits(Source& source, int& c, bool negative) noexcept {
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    do {
        if (magnitude < limit) {
            magnitude = magnitude * 10 + (c - '0');
        }
        c = source.get();
    } while (is_digit(c));

    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace reader_detail

// Reads up to three numbers and returns how many were read. Reading stops at
// the first part of the pattern that does not match; the character that did
// not match, or the one after the third number's digits, goes back to the
// source. A sign before a non-digit stays consumed, as with the runtime.
// Once the source has reported its end it is not asked again, so that a
// terminal does not wait for a second end of input.
//
// A number that was not read stands as the last one that was, or 0 when none
// was: the three outputs are always set.
template <character_source Source>
int read_numbers(Source& source, int& first, int& second, int& third) noexcept {
    using reader_detail::is_digit;
    using reader_detail::is_space;

    int* const numbers[] = {&first, &second, &third};
    int count = 0;
    int last = 0;
    int c = source.get();
    for (int* const number : numbers) {
        // ", " between numbers: the comma must come at once.
        if (count > 0) {
            if (c != ',') {
                break;
            }
            c = source.get();
        }
        // "%d": white space, an optional sign, one or more digits.
        while (is_space(c)) {
            c = source.get();
        }
        const bool negative = c == '-';
        if (c == '-' || c == '+') {
            c = source.get();
        }
        if (!is_digit(c)) {
            break;
        }
        last = reader_detail::read_digits(source, c, negative);
        *number = last;
        ++count;
    }
    source.unget(c);

    for (int i = count; i < 3; ++i) {
        *numbers[i] = last;
    }
    return count;
}

#endif
