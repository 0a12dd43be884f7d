#ifndef EXTREMES_TESTS_READING_ORACLE_HPP
#define EXTREMES_TESTS_READING_ORACLE_HPP

// read_numbers against the C runtime, which no one here wrote: its sscanf
// with the same pattern wherever every number fits in int (elsewhere its
// result is undefined), and its strtoll, whose grammar is that of "%d" and
// which clamps, everywhere.

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "memory_source.hpp"
#include "reader.hpp"

namespace oracle {

struct reading {
    int count = 0;
    int values[3] = {0, 0, 0};
    std::size_t stop = 0;  // meaningful when all three were read
};

inline reading read_with_reader(std::string_view input) {
    memory_source source(input);
    reading result;
    result.count = read_numbers(source, result.values[0], result.values[1], result.values[2]);
    result.stop = source.position();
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

inline std::string describe(const reading& r) {
    std::ostringstream out;
    out << r.count << " read";
    for (int i = 0; i < r.count; ++i) {
        out << (i == 0 ? ": " : ", ") << r.values[i];
    }
    if (r.count == 3) {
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

// Every promise of the reader on one input; an empty result when all hold,
// else what went wrong.
inline std::string check(std::string_view input) {
    const std::string text(input);
    const reading reader = read_with_reader(input);
    std::ostringstream problems;
    const auto fail = [&]() -> std::ostream& {
        return problems << '"' << escaped(input) << "\": ";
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
