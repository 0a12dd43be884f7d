// SPDX-License-Identifier: MIT
#ifndef EXTREMES_STREAM_HPP
#define EXTREMES_STREAM_HPP

#include <cstddef>
#include <span>
#include <string_view>

// The program's two streams at the level of the operating system's own
// descriptors and handles, without the C library's streams. What differs
// between the platforms is in the platform's own header and source, chosen
// here and by the build; the peek protocol that both follow is written once,
// in stream.cpp.
#if defined(_WIN32)
#include "win/native_stream.hpp"
#else
#include "unix/native_stream.hpp"
#endif

native_handle standard_input() noexcept;
native_handle standard_output() noexcept;

// The end of a line of output as the platform writes it.
std::string_view line_break() noexcept;

// A write to a reader that has gone, or past a file-size limit, fails like
// any other write instead of ending the process.
void survive_failed_writes() noexcept;

// Writes all of `bytes`, waiting while the stream cannot take more; any
// failure ends the writing silently.
void write_all(native_handle stream, std::string_view bytes) noexcept;

// An input stream as a character source for read_numbers, for the time of
// one reading.
//
// Whatever the stream is, it waits for input rather than taking a
// non-blocking descriptor's "nothing yet" for the end, and an error is the
// end of input. When the reading ends (give_back), the characters that it
// did not consume are left for the next reader wherever the stream allows
// it: a stream with a position is seeked back, and a stream that can be
// peeked into is peeked before anything is consumed, then only what was used
// is consumed. Every other stream is read as it comes.
class input_source {
public:
    explicit input_source(native_handle stream) noexcept;
    input_source(const input_source&) = delete;
    input_source& operator=(const input_source&) = delete;

    std::string_view next_span() noexcept;
    void give_back(std::size_t unused) noexcept;

private:
    native_input stream_;
    std::span<char> buffer_;
    // Of the last span peeked at, what has not been consumed yet.
    std::size_t window_ = 0;
    std::string_view last_span_;
};

#endif
