// SPDX-License-Identifier: MIT
#ifndef EXTREMES_CHARACTER_RUNS_HPP
#define EXTREMES_CHARACTER_RUNS_HPP

#include <cstddef>
#include <string_view>

#include "character_runs_portable.hpp"
#include "character_runs_sse2.hpp"

namespace character_runs {

// How many characters at the start of `text` belong to the run: with SSE2
// where the build targets it, else with the portable version.
template <run_of Kind>
std::size_t run_length(std::string_view text) noexcept {
#if defined(EXTREMES_CHARACTER_RUNS_SSE2)
    return sse2::run_length<Kind>(text);
#else
    return portable::run_length<Kind>(text);
#endif
}

}  // namespace character_runs

#endif
