// SPDX-License-Identifier: MIT
#ifndef EXTREMES_CHARACTER_RUNS_HPP
#define EXTREMES_CHARACTER_RUNS_HPP

#include <cstddef>
#include <string_view>

#include "character_runs_rule.hpp"

// The way this build finds where a run ends, decided here and nowhere else:
// SSE2 wherever the compiler targets it, as it does for every x86-64
// build (Linux and Windows); a 64-bit word at a time on every other
// processor (arm64, s390x).
#if defined(__SSE2__) || defined(_M_X64)
#include "character_runs_sse2.hpp"
namespace character_runs {
namespace chosen = sse2;
}
#else
#include "character_runs_word.hpp"
namespace character_runs {
namespace chosen = word;
}
#endif

namespace character_runs {

// How many characters at the start of `text` belong to the run.
template <run_of Kind>
std::size_t run_length(std::string_view text) noexcept {
    return chosen::run_length<Kind>(text);
}

}  // namespace character_runs

#endif
