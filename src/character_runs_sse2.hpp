// SPDX-License-Identifier: MIT
#ifndef EXTREMES_CHARACTER_RUNS_SSE2_HPP
#define EXTREMES_CHARACTER_RUNS_SSE2_HPP

// Where a run ends, sixteen characters at a time with SSE2, which every
// x86-64 processor has: for builds whose compiler targets it, with no check
// at run time (character_runs.hpp).
#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <string_view>

#include "character_runs_rule.hpp"
#include "character_runs_word.hpp"

namespace character_runs::sse2 {

inline constexpr std::string_view name = "SSE2, 16 characters at a time";

inline __m128i each_byte(char c) noexcept { return _mm_set1_epi8(c); }

// All ones in each byte of `bytes` that lies in `range`. The compares are
// signed: bytes from 0x80 up are negative and below every range.
inline __m128i bytes_between(__m128i bytes, char_range range) noexcept {
    const auto low = static_cast<char>(range.low);
    const auto high = static_cast<char>(range.high);
    if (low == high) {
        return _mm_cmpeq_epi8(bytes, each_byte(low));
    }
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, each_byte(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(bytes, each_byte(static_cast<char>(high + 1))));
}

// All ones in each byte of `bytes` that belongs to the run.
template <run_of Kind>
__m128i members(__m128i bytes) noexcept {
    __m128i found = _mm_setzero_si128();
    for (const char_range range : ranges<Kind>()) {
        found = _mm_or_si128(found, bytes_between(bytes, range));
    }
    return found;
}

// How many characters at the start of `text` belong to the run; what is
// shorter than a block is left to the word at a time.
template <run_of Kind>
std::size_t run_length(std::string_view text) noexcept {
    constexpr std::size_t block_size = 16;
    std::size_t length = 0;
    for (; text.size() - length >= block_size; length += block_size) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + length));
        const auto others =
            ~static_cast<unsigned>(_mm_movemask_epi8(members<Kind>(bytes))) & 0xffffU;
        if (others != 0) {
            return length + static_cast<std::size_t>(std::countr_zero(others));
        }
    }
    text.remove_prefix(length);
    return length + word::run_length<Kind>(text);
}

}  // namespace character_runs::sse2

#endif
