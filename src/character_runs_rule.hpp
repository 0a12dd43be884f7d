// SPDX-License-Identifier: MIT
#ifndef EXTREMES_CHARACTER_RUNS_RULE_HPP
#define EXTREMES_CHARACTER_RUNS_RULE_HPP

#include <algorithm>
#include <array>

// The runs of characters that the reading skips or consumes whole: which
// characters each holds, one character at a time.
namespace character_runs {

enum class run_of : unsigned char {
    white_space,  // blanks, tabs, line breaks, carriage returns, vertical tabs, form feeds
    digits,       // 0 to 9
    zeros,        // a number's leading zeros, which change nothing in its value
};

// A range of characters, both ends included; all below 0x80.
struct char_range {
    unsigned char low;
    unsigned char high;
};

// The rule: which characters each run holds. belongs() and the ways that
// take many characters at a time are all made from it.
template <run_of Kind>
constexpr auto ranges() noexcept {
    if constexpr (Kind == run_of::white_space) {
        // tab, line feed, vertical tab, form feed, carriage return; blank
        return std::array{char_range{'\t', '\r'}, char_range{' ', ' '}};
    } else if constexpr (Kind == run_of::digits) {
        return std::array{char_range{'0', '9'}};
    } else {
        return std::array{char_range{'0', '0'}};
    }
}

// Whether `c`, a character as an unsigned char or a negative value for the
// end of input, belongs to the run.
template <run_of Kind>
constexpr bool belongs(int c) noexcept {
    return std::ranges::any_of(ranges<Kind>(),
                               [c](char_range range) { return c >= range.low && c <= range.high; });
}

}  // namespace character_runs

#endif
