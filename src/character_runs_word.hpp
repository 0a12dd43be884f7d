// SPDX-License-Identifier: MIT
#ifndef EXTREMES_CHARACTER_RUNS_WORD_HPP
#define EXTREMES_CHARACTER_RUNS_WORD_HPP

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "character_runs_rule.hpp"

// Where a run ends in a span, eight characters at a time in a 64-bit word,
// on any processor of either byte order.
namespace character_runs::word {

inline constexpr std::string_view name = "a 64-bit word, 8 characters at a time";

constexpr std::uint64_t each_byte(std::uint64_t byte) noexcept {
    return byte * 0x0101'0101'0101'0101U;
}

inline constexpr std::uint64_t high_bits = each_byte(0x80);

// The high bit of each byte of `word` that lies in `range`; every other bit
// clear. Only the bytes' low seven bits are added to, so that no sum carries
// into the next byte: a byte's high bit in the sum says whether its low
// seven bits reach low (or pass high). "& ~word" then drops the bytes whose
// own high bit is set, which are 0x80 or above and so in no range.
constexpr std::uint64_t bytes_between(std::uint64_t word, char_range range) noexcept {
    const std::uint64_t seven_bits = word & ~high_bits;
    const std::uint64_t at_least_low = seven_bits + each_byte(0x80U - range.low);
    const std::uint64_t above_high = seven_bits + each_byte(0x7fU - range.high);
    return at_least_low & ~above_high & ~word & high_bits;
}

// The high bit of each byte of `word` that belongs to the run.
template <run_of Kind>
constexpr std::uint64_t members(std::uint64_t word) noexcept {
    std::uint64_t found = 0;
    for (const char_range range : ranges<Kind>()) {
        found |= bytes_between(word, range);
    }
    return found;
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

}  // namespace character_runs::word

#endif
