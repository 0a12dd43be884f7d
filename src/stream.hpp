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

// Standard input as the platform reads it: the primitives that the peek
// protocol (input_source, below) is built on, one implementation per
// platform. Each call waits for input as a blocking stream does, whatever
// the stream's flags or mode, and is retried when a signal interrupts it.
class native_input {
public:
    explicit native_input(native_handle stream) noexcept;
    // Where the platform has nothing to release, trivial all the same.
    ~native_input();  // NOLINT(performance-trivially-destructible)
    native_input(const native_input&) = delete;
    native_input& operator=(const native_input&) = delete;

    // Whether the stream is peeked into and then consumed with take, or
    // read as it comes with read.
    bool peeks() const noexcept;
    // Copies what the stream holds into `into` without consuming it: the
    // count copied, 0 at the end of input or on an error. A stream that
    // turns out not to be peekable is read as it comes from then on, and
    // this first read of it is returned.
    std::size_t peek(std::span<char> into) noexcept;
    // Consumes `count` characters that peek has shown, using `scratch` as
    // it needs. Where another reader of the stream has taken some of them,
    // takes what is still there and reads the stream as it comes from then
    // on. False if the stream fails or ends first.
    bool take(std::size_t count, std::span<char> scratch) noexcept;
    // Reads and consumes what the stream has, as it comes: the count, 0 at
    // the end of input or on an error.
    std::size_t read(std::span<char> into) noexcept;
    // A stream with a position is set back by `count` characters.
    void seek_back(std::size_t count) const noexcept;
    // Once the reading has ended, whose last span was `last`.
    void finish(std::string_view last, std::span<char> scratch) noexcept;

private:
    // The platform's own: the handle, how it is read, what that holds.
    native_state state_;
};

// A stream that can be neither peeked into nor seeked back keeps what
// follows the reading only where nothing beyond it is read: its first 64 KiB
// are read a byte at a time, so that a reading that ends within them
// consumes no more than the character that ended it, and the rest in
// blocks, so that long input costs no more than those calls. Each platform
// says which of its streams are read so; a terminal's lines and a socket's
// messages never are.
constexpr std::size_t read_singly = std::size_t{64} * 1024;

// Of `into`, what a read of such a stream fills once `read_so_far`
// characters have been read from it.
constexpr std::span<char> as_it_comes_span(std::span<char> into, std::size_t read_so_far) noexcept {
    return read_so_far < read_singly ? into.first(1) : into;
}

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
