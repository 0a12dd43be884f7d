// SPDX-License-Identifier: MIT
#ifndef EXTREMES_CHARACTER_RUNS_PORTABLE_HPP
#define EXTREMES_CHARACTER_RUNS_PORTABLE_HPP

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The runs of characters that the reading skips or consumes whole, a
// character at a time, and where one ends in a span: eight characters at a
// time in a 64-bit word, on any processor.
namespace character_runs {

enum class run_of : unsigned char {
    white_space,  // blanks, tabs, line breaks, carriage returns, vertical tabs, form feeds
    digits,       // 0 to 9
    zeros,        // a number's leading zeros, which change nothing in its value
};

// Whether `c`, a character as an unsigned char or a negative value for the
// end of input, belongs to the run.
template <run_of Kind>
constexpr bool belongs(int c) noexcept {
    if constexpr (Kind == run_of::white_space) {
        // '\t' to '\r': tab, line feed, vertical tab, form feed, carriage return
        return c == ' ' || (c >= '\t' && c <= '\r');
    } else if constexpr (Kind == run_of::digits) {
        return c >= '0' && c <= '9';
    } else {
        return c == '0';
    }
}

namespace portable {

constexpr std::uint64_t each_byte(std::uint64_t byte) noexcept {
    return byte * 0x0101'0101'0101'0101U;
}

inline constexpr std::uint64_t high_bits = each_byte(0x80);

// The high bit of each byte of `word` that lies in [low, high], where
// high < 0x80; every other bit clear. The bytes' low seven bits are added
// to, so that no sum carries into the next byte.
constexpr std::uint64_t bytes_between(std::uint64_t word, unsigned low, unsigned high) noexcept {
    const std::uint64_t seven_bits = word & ~high_bits;
    const std::uint64_t at_least_low = seven_bits + each_byte(0x80 - low);
    const std::uint64_t above_high = seven_bits + each_byte(0x7f - high);
    return at_least_low & ~above_high & ~word & high_bits;
}

// The high bit of each byte of `word` that belongs to the run.
template <run_of Kind>
constexpr std::uint64_t members(std::uint64_t word) noexcept {
    if constexpr (Kind == run_of::white_space) {
        return bytes_between(word, '\t', '\r') | bytes_between(word, ' ', ' ');
    } else if constexpr (Kind == run_of::digits) {
        return bytes_between(word, '0', '9');
    } else {
        return bytes_between(word, '0', '0');
    }
}

constexpr std::uint64_t byte_at(const char* characters, unsigned i) noexcept {
    return std::uint64_t{static_cast<unsigned char>(characters[i])} << (8 * i);
}

// Eight characters, the first in the lowest byte whatever the processor's
// byte order. Written out, not as a loop, compilers make it one load where
// that is the order.
constexpr std::uint64_t load_word(const char* characters) noexcept {
    return byte_at(characters, 0) | byte_at(characters, 1) | byte_at(characters, 2) |
           byte_at(characters, 3) | byte_at(characters, 4) | byte_at(characters, 5) |
           byte_at(characters, 6) | byte_at(characters, 7);
}

// How many characters at the start of `text` belong to the run.
template <run_of Kind>
constexpr std::size_t run_length(std::string_view text) noexcept {
    constexpr std::size_t word_size = 8;
    std::size_t length = 0;
    for (; text.size() - length >= word_size; length += word_size) {
        const std::uint64_t others = ~members<Kind>(load_word(text.data() + length)) & high_bits;
        if (others != 0) {
            return length + static_cast<std::size_t>(std::countr_zero(others)) / 8;
        }
    }
    while (length < text.size() && belongs<Kind>(static_cast<unsigned char>(text[length]))) {
        ++length;
    }
    return length;
}

}  // namespace portable
}  // namespace character_runs

#endif
