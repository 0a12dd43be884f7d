// SPDX-License-Identifier: MIT
#ifndef EXTREMES_STREAM_HPP
#define EXTREMES_STREAM_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// What a reading holds on this platform, from the platform's own folder.
#include "stream_state.hpp"

// The program's two streams at the level of the operating system's own
// descriptors and handles, without the C library's streams: one
// implementation per platform, chosen by the build.

// A descriptor on POSIX systems, a HANDLE on Windows.
struct stream_handle {
    std::intptr_t value;
};

stream_handle standard_input() noexcept;
stream_handle standard_output() noexcept;

// The end of a line of output as the platform writes it.
std::string_view line_break() noexcept;

// A write to a reader that has gone, or past a file-size limit, fails like
// any other write instead of ending the process.
void survive_failed_writes() noexcept;

// An input stream as a character source for read_numbers, for the time of
// one reading, in a buffer that the caller owns.
//
// Whatever the stream is, waits for input rather than taking a non-blocking
// descriptor's "nothing yet" for the end, and an error is the end of input.
// When the reading ends, the characters that it did not consume are left for
// the next reader of the stream wherever the stream allows that: a file's
// offset is set back, and a pipe or a socket is looked into before anything
// is taken from it, then only what was used is taken. A terminal hands over
// a line at a time, and the rest of that line is consumed with it.
class input_source {
public:
    input_source(stream_handle stream, std::span<char> buffer) noexcept;
    input_source(const input_source&) = delete;
    input_source& operator=(const input_source&) = delete;

    std::string_view next_span() noexcept;
    void give_back(std::size_t unused) noexcept;

private:
    // How the stream is read.
    enum class access : unsigned char {
        blocks,  // as it comes: what is read is consumed
        file,    // in blocks, the offset set back at the end
        pipe,    // looked into, then only what was used is taken
        socket,  // the same, through the socket's own peeking
    };

    std::intptr_t handle_;
    std::span<char> buffer_;
    access access_ = access::blocks;
    // Of the last span looked into, what has not been taken yet.
    std::size_t window_ = 0;
    // Empty where the platform holds nothing.
    [[no_unique_address, maybe_unused]] stream_state state_;
};

// Writes all of `bytes`, waiting while the stream cannot take more; any
// failure ends the writing silently.
void write_all(stream_handle stream, std::string_view bytes) noexcept;

#endif
