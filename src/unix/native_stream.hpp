// SPDX-License-Identifier: MIT
#ifndef EXTREMES_UNIX_NATIVE_STREAM_HPP
#define EXTREMES_UNIX_NATIVE_STREAM_HPP

#include <cstddef>
#include <span>
#include <string_view>

#include "unix/look_ahead.hpp"

// A POSIX system's streams: descriptors.
using native_handle = int;

// Standard input as a POSIX system reads it, with the primitives that the
// peek protocol (stream.cpp) is built on. Each call waits for input as a
// blocking descriptor does, whatever the descriptor's flags, and is retried
// when a signal interrupts it.
class native_input {
public:
    explicit native_input(native_handle stream) noexcept;
    ~native_input();
    native_input(const native_input&) = delete;
    native_input& operator=(const native_input&) = delete;

    // Whether the stream is peeked into and then consumed with take, or
    // read as it comes with read.
    bool peeks() const noexcept { return access_ == access::pipe || access_ == access::socket; }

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
    void seek_back(std::size_t count) noexcept;
    // Once the reading has ended, whose last span was `last`.
    void finish(std::string_view last, std::span<char> scratch) noexcept;

private:
    enum class access : unsigned char {
        as_it_comes,  // what is read is consumed
        file,         // anything with a position: seeked back at the end
        pipe,         // peeked through a pipe of the program's own (look_ahead.hpp)
        socket,       // a byte stream, peeked with recv(MSG_PEEK)
        messages,     // a message socket: each message read whole
    };

    std::size_t read_message(std::span<char> into) noexcept;

    int fd_;
    access access_ = access::as_it_comes;
    look_ahead::descriptors look_ahead_;
    // Of a message longer than the buffer, what has not been read yet.
    std::size_t message_rest_ = 0;
};

#endif
