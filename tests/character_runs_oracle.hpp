// SPDX-License-Identifier: MIT
#ifndef EXTREMES_TESTS_CHARACTER_RUNS_ORACLE_HPP
#define EXTREMES_TESTS_CHARACTER_RUNS_ORACLE_HPP

// The build's way of finding where a run ends in a span, and the word at a
// time that every build can take, against the rule a character at a time.

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

#include "character_runs.hpp"
#include "character_runs_rule.hpp"
#include "character_runs_word.hpp"

namespace oracle {

template <character_runs::run_of Kind>
std::size_t run_by_the_rule(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() &&
           character_runs::belongs<Kind>(static_cast<unsigned char>(text[length]))) {
        ++length;
    }
    return length;
}

// Every run of the kind in `text`, and the start of `text` whatever is
// there, each from where it begins to the end of `text`.
template <character_runs::run_of Kind>
void check_runs_of(std::string_view text, const char* kind, std::ostream& problems) {
    const auto belongs = [&](std::size_t i) {
        return character_runs::belongs<Kind>(static_cast<unsigned char>(text[i]));
    };
    for (std::size_t start = 0; start <= text.size(); ++start) {
        if (start > 0 && (start == text.size() || !belongs(start) || belongs(start - 1))) {
            continue;
        }
        const std::string_view rest = text.substr(start);
        const std::size_t expected = run_by_the_rule<Kind>(rest);
        struct way {
            std::string_view name;
            std::size_t length;
        };
        const way ways[] = {
            {character_runs::chosen::name, character_runs::run_length<Kind>(rest)},
            {character_runs::word::name, character_runs::word::run_length<Kind>(rest)},
        };
        for (const way& w : ways) {
            if (w.length != expected) {
                problems << w.name << ": the run of " << kind << " at " << start << " of "
                         << text.size() << " characters is " << w.length << " long, not "
                         << expected << '\n';
            }
        }
    }
}

// Empty when every way agrees with the rule on every run in `text`, else
// where they do not.
inline std::string check_runs(std::string_view text) {
    using character_runs::run_of;
    std::ostringstream problems;
    check_runs_of<run_of::white_space>(text, "white space", problems);
    check_runs_of<run_of::digits>(text, "digits", problems);
    check_runs_of<run_of::zeros>(text, "zeros", problems);
    return problems.str();
}

}  // namespace oracle

#endif
