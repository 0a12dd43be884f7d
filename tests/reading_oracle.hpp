// SPDX-License-Identifier: MIT
#ifndef EXTREMES_TESTS_READING_ORACLE_HPP
#define EXTREMES_TESTS_READING_ORACLE_HPP

// read_numbers against the C runtime, which no one here wrote: its sscanf
// with the same pattern wherever every number fits in int (elsewhere its
// result is undefined), and its strtoll, whose grammar is that of "%d" and
// which clamps, everywhere; and against the pattern's rules taken a
// character at a time over the whole input, which also say where the
// reading stops when it fails. The reader gets its input cut into spans of
// any sizes, and must read the same whatever the cuts.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memory_source.hpp"
#include "reader.hpp"

namespace oracle {

struct reading {
    int count = 0;
    int values[3] = {0, 0, 0};
    std::size_t stop = 0;  // meaningful when all three were read
};

// The reader, and how it used its source.
struct reader_run {
    reading result;
    int reads_at_end = 0;  // times the source was asked for more after its end
    bool given_back = false;
};

inline reader_run run_reader(std::string_view input, std::vector<std::size_t> span_sizes) {
    memory_source source(input, std::move(span_sizes));
    reader_run run;
    reading& result = run.result;
    result.count = read_numbers(source, result.values[0], result.values[1], result.values[2]);
    result.stop = source.position();
    run.reads_at_end = source.reads_at_end();
    run.given_back = source.given_back();
    return run;
}

// With no span sizes, the whole input in one span.
inline reading read_with_reader(std::string_view input, std::vector<std::size_t> span_sizes = {}) {
    return run_reader(input, std::move(span_sizes)).result;
}

// The pattern's steps a character at a time, with the values clamped to int.
inline reading read_by_the_rules(std::string_view input) {
    constexpr std::string_view white_space = " \t\n\v\f\r";
    constexpr long long past_int = 1LL << 31;
    std::size_t at = 0;
    const auto next = [&]() -> int {
        return at < input.size() ? static_cast<unsigned char>(input[at]) : -1;
    };
    const auto is_digit = [](int c) { return c >= '0' && c <= '9'; };

    reading result;
    for (int& value : result.values) {
        if (result.count > 0) {
            if (next() != ',') {
                break;
            }
            ++at;
        }
        while (next() > 0 &&
               white_space.find(static_cast<char>(next())) != std::string_view::npos) {
            ++at;
        }
        const bool negative = next() == '-';
        if (next() == '-' || next() == '+') {
            ++at;
        }
        if (!is_digit(next())) {
            break;
        }
        long long magnitude = 0;
        for (; is_digit(next()); ++at) {
            magnitude = std::min(magnitude * 10 + (next() - '0'), past_int);
        }
        const long long number = negative ? -magnitude : magnitude;
        value = number > INT_MAX ? INT_MAX : static_cast<int>(number);
        ++result.count;
    }
    result.stop = at;
    return result;
}

// The runtime's formatted input. Its strings end at the first NUL, where the
// reader finds a character that matches nothing: both stop there.
inline reading read_with_sscanf(const std::string& input) {
    reading result;
    int stop = -1;
#if defined(__MINGW32__)
    // MinGW's sscanf is a reimplementation of its own; this is the one of
    // the Windows C runtime.
    const int converted = __ms_sscanf(input.c_str(), "%d, %d, %d%n", &result.values[0],
                                      &result.values[1], &result.values[2], &stop);
#else
    // NOLINTNEXTLINE(cert-err34-c): sscanf itself is what is compared against
    const int converted = std::sscanf(input.c_str(), "%d, %d, %d%n", &result.values[0],
                                      &result.values[1], &result.values[2], &stop);
#endif
    result.count = converted < 0 ? 0 : converted;  // EOF: nothing converted
    result.stop = stop < 0 ? 0 : static_cast<std::size_t>(stop);
    return result;
}

// The pattern's steps with strtoll for each number, clamped to int.
inline reading read_with_strtoll(const std::string& input) {
    reading result;
    const char* next = input.c_str();
    for (int& value : result.values) {
        if (result.count > 0) {
            if (*next != ',') {
                break;
            }
            ++next;
        }
        char* end = nullptr;
        const long long number = std::strtoll(next, &end, 10);
        if (end == next) {
            break;
        }
        value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
        ++result.count;
        next = end;
    }
    result.stop = static_cast<std::size_t>(next - input.c_str());
    return result;
}

// Whether every run of digits in the input, with the sign before it, is an
// int: where sscanf's result is defined.
inline bool all_numbers_fit(std::string_view input) {
    std::size_t i = 0;
    while (i < input.size()) {
        if (input[i] < '0' || input[i] > '9') {
            ++i;
            continue;
        }
        const bool negative = i > 0 && input[i - 1] == '-';
        while (i < input.size() && input[i] == '0') {
            ++i;
        }
        const std::size_t start = i;
        while (i < input.size() && input[i] >= '0' && input[i] <= '9') {
            ++i;
        }
        const std::string_view digits = input.substr(start, i - start);
        const std::string_view limit = negative ? "2147483648" : "2147483647";
        if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
            return false;
        }
    }
    return true;
}

inline std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= ' ' && byte < 0x7f && c != '\\' && c != '"') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
        if (out.size() > 200) {
            return out + "...";
        }
    }
    return out;
}

// The stopping place is shown where it is known: once all three were read,
// unless the reading comes from the rules.
inline std::string describe(const reading& r, bool with_stop = false) {
    std::ostringstream out;
    out << r.count << " read";
    for (int i = 0; i < r.count; ++i) {
        out << (i == 0 ? ": " : ", ") << r.values[i];
    }
    if (r.count == 3 || with_stop) {
        out << "; stopped at " << r.stop;
    }
    return out.str();
}

// What the runtime's results compare on: the count, the values read, and
// where the reading stopped once all three matched.
inline bool same(const reading& expected, const reading& actual) {
    if (expected.count != actual.count || (expected.count == 3 && expected.stop != actual.stop)) {
        return false;
    }
    for (int i = 0; i < expected.count; ++i) {
        if (expected.values[i] != actual.values[i]) {
            return false;
        }
    }
    return true;
}

// Every promise of the reader on one input, handed over in spans of the
// given sizes (none: in one span); an empty result when all hold, else what
// went wrong.
inline std::string check(std::string_view input, const std::vector<std::size_t>& span_sizes = {}) {
    const std::string text(input);
    const reader_run run = run_reader(input, span_sizes);
    const reading& reader = run.result;
    std::ostringstream problems;
    const auto fail = [&]() -> std::ostream& {
        problems << '"' << escaped(input) << '"';
        for (std::size_t i = 0; i < span_sizes.size(); ++i) {
            problems << (i == 0 ? " in spans of " : ", ") << span_sizes[i];
        }
        return problems << ": ";
    };

    if (reader.count < 0 || reader.count > 3 || reader.stop > input.size()) {
        fail() << "impossible reading: " << describe(reader) << '\n';
        return problems.str();
    }
    // Numbers not read stand as the last one read, or 0.
    const int stand_in = reader.count == 0 ? 0 : reader.values[reader.count - 1];
    for (int i = reader.count; i < 3; ++i) {
        if (reader.values[i] != stand_in) {
            fail() << "number " << i + 1 << " is " << reader.values[i] << ", not " << stand_in
                   << '\n';
        }
    }
    // The unused characters go back, and the source is asked at its end
    // only when the reading has got there, and then once.
    if (!run.given_back) {
        fail() << "the characters not used were not given back\n";
    }
    const int reads_at_end = reader.stop == input.size() ? 1 : 0;
    if (run.reads_at_end != reads_at_end) {
        fail() << "asked for more at the end of input " << run.reads_at_end << " times, not "
               << reads_at_end << '\n';
    }
    const reading rules = read_by_the_rules(input);
    if (!same(rules, reader) || rules.stop != reader.stop) {
        fail() << "the rules: " << describe(rules, true) << "; reader: " << describe(reader, true)
               << '\n';
    }
    if (all_numbers_fit(input)) {
        const reading runtime = read_with_sscanf(text);
        if (!same(runtime, reader)) {
            fail() << "sscanf: " << describe(runtime) << "; reader: " << describe(reader) << '\n';
        }
    }
    const reading clamped = read_with_strtoll(text);
    if (!same(clamped, reader)) {
        fail() << "strtoll: " << describe(clamped) << "; reader: " << describe(reader) << '\n';
    }
    return problems.str();
}

}  // namespace oracle

#endif
