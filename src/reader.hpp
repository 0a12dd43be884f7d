// SPDX-License-Identifier: MIT
#ifndef EXTREMES_READER_HPP
#define EXTREMES_READER_HPP

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "character_runs.hpp"

// Reads "%d, %d, %d" the way the C runtime's formatted input does, from any
// source that hands over its input a span at a time.
//
// Where it differs from the runtime, it does so on purpose:
// - a number outside the int range is read to its last digit and clamps to
//   the nearest end of the range, instead of being undefined;
// - only the six ASCII white-space characters and the digits 0 to 9 count,
//   whatever the locale says;
// - memory stays constant, however long a number or a run of white space.

// next_span() returns the next characters of the input, as many as the
// source has at hand; an empty span is the end of input. give_back(unused)
// is called once, as the last step of the reading: the last `unused`
// characters of the last span were not consumed, and the next reader of the
// input must get them.
template <class Source>
concept character_source = requires(Source& source, std::size_t unused) {
    { source.next_span() } -> std::same_as<std::string_view>;
    source.give_back(unused);
};

namespace reader_detail {

using character_runs::belongs;
using character_runs::run_length;
using character_runs::run_of;

inline constexpr int end_of_input = -1;

// One character at a time out of the source's spans, with one character of
// push-back, or a whole run at a time. Once the source has reported its end
// it is not asked again, so that a terminal does not wait for a second end of
// input.
template <character_source Source>
class cursor {
public:
    explicit cursor(Source& source) noexcept : source_(source) {}
    cursor(const cursor&) = delete;
    cursor& operator=(const cursor&) = delete;

    // Ends the reading. next_ is the first character not consumed (unget
    // has stepped back over the one that did not match), so the span's
    // characters from it on go back to the source.
    void give_back() noexcept { source_.give_back(span_.size() - next_); }

    int get() noexcept {
        if (next_ == span_.size() && !refill()) {
            return end_of_input;
        }
        return static_cast<unsigned char>(span_[next_++]);
    }

    // Pushes back the character that get() just returned.
    void unget(int c) noexcept {
        if (c != end_of_input) {
            --next_;
        }
    }

    // Consumes the rest of the run whose first character get() has just
    // returned, and returns the character after it as get() does.
    template <run_of Kind>
    int skip_run() noexcept {
        int c = get();
        while (belongs<Kind>(c)) {
            skip_in_span<Kind>();
            c = get();
        }
        return c;
    }

private:
    // Consumes the part in this span of a run that goes on past its second
    // character, found at once.
    //
    // This and refill() are kept out of line: typed input, with its short
    // runs, needs neither often, and the code that it does need then stays
    // small enough to be inlined.
    template <run_of Kind>
    [[gnu::noinline]] void skip_in_span() noexcept {
        next_ += run_length<Kind>({span_.data() + next_, span_.size() - next_});
    }

    [[gnu::noinline]] bool refill() noexcept {
        if (ended_) {
            return false;
        }
        span_ = source_.next_span();
        next_ = 0;
        ended_ = span_.empty();
        return !ended_;
    }

    Source& source_;
    std::string_view span_;
    std::size_t next_ = 0;
    bool ended_ = false;
};

// Reads the digits that start at `c`, leaving in `c` the character after
// them. Leading zeros change nothing, and once the magnitude is past int's
// range, at most eleven digits later, no digit can bring it back: only the
// digits between are converted, one at a time, and the rest are skipped as
// a run. The limit keeps the product far inside 64 bits.
template <class Cursor>
int read_digits(Cursor& in, int& c, bool negative) noexcept {
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    if (c == '0') {
        c = in.template skip_run<run_of::zeros>();
    }
    std::int64_t magnitude = 0;
    for (; belongs<run_of::digits>(c); c = in.get()) {
        if (magnitude >= limit) {
            c = in.template skip_run<run_of::digits>();
            break;
        }
        magnitude = magnitude * 10 + (c - '0');
    }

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
//
// A number that was not read stands as the last one that was, or 0 when none
// was: the three outputs are always set.
template <character_source Source>
int read_numbers(Source& source, int& first, int& second, int& third) noexcept {
    using reader_detail::belongs;
    using reader_detail::run_of;

    int* const numbers[] = {&first, &second, &third};
    int count = 0;
    int last = 0;
    reader_detail::cursor<Source> in(source);
    int c = in.get();
    for (int* const number : numbers) {
        // ", " between numbers: the comma must come at once.
        if (count > 0) {
            if (c != ',') {
                break;
            }
            c = in.get();
        }
        // "%d": white space, an optional sign, one or more digits.
        if (belongs<run_of::white_space>(c)) {
            c = in.template skip_run<run_of::white_space>();
        }
        const bool negative = c == '-';
        if (c == '-' || c == '+') {
            c = in.get();
        }
        if (!belongs<run_of::digits>(c)) {
            break;
        }
        last = reader_detail::read_digits(in, c, negative);
        *number = last;
        ++count;
    }
    in.unget(c);
    in.give_back();

    for (int i = count; i < 3; ++i) {
        *numbers[i] = last;
    }
    return count;
}

#endif
