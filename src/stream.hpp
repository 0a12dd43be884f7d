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
    // Consumes into `into` the first characters that peek has shown, at
    // most its size, without waiting: the count, 0 where another reader of
    // the stream has taken them, -1 where the stream fails or ends.
    std::ptrdiff_t take(std::span<char> into) noexcept;
    // From then on, the stream is read as it comes: another reader has
    // taken what peek showed.
    void read_as_it_comes() noexcept;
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

// The input buffer's size, and so the most that one peek shows. It is also
// how much of a stream that can be neither peeked into nor seeked back is
// read a byte at a time: such a stream keeps what follows the reading only
// where nothing beyond it is read, so its first input_buffer_size
// characters are read singly, so that a reading that ends within them
// consumes no more than the character that ended it, and the rest in
// blocks, so that long input costs no more than those calls. Each platform
// says which of its streams are read so; a terminal's lines and a socket's
// messages never are. 64 KiB is what a Linux pipe holds by default, and so
// the most that one look into it can show; a larger buffer would not be
// filled from a pipe, a smaller one would take more calls on long input.
constexpr std::size_t input_buffer_size = std::size_t{64} * 1024;

// Of `into`, what a read of such a stream fills once `read_so_far`
// characters have been read from it.
constexpr std::span<char> as_it_comes_span(std::span<char> into, std::size_t read_so_far) noexcept {
    return read_so_far < input_buffer_size ? into.first(1) : into;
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
// is consumed. What is consumed is compared with what was peeked: where
// another reader has taken some of it, they differ, and the stream is read
// as it comes from then on. Every other stream is read as it comes.
class input_source {
public:
    explicit input_source(native_handle stream) noexcept;
    input_source(const input_source&) = delete;
    input_source& operator=(const input_source&) = delete;

    std::string_view next_span() noexcept;
    void give_back(std::size_t unused) noexcept;

private:
    bool take(std::size_t count) noexcept;

    native_input stream_;
    std::span<char> buffer_;
    // What a take consumes passes through here, to be compared with what
    // peek showed, which is still in buffer_.
    std::span<char> scratch_;
    // Of the last span peeked at, what has not been consumed yet.
    std::size_t window_ = 0;
    std::string_view last_span_;
};

#endif
