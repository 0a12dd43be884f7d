// SPDX-License-Identifier: MIT
#ifndef EXTREMES_WIN_NATIVE_STREAM_HPP
#define EXTREMES_WIN_NATIVE_STREAM_HPP

#include <cstddef>
#include <span>
#include <string_view>

// Windows' streams: handles (a HANDLE is a pointer; <windows.h> stays out of
// the program's other files).
using native_handle = void*;

// Standard input as Windows reads it, with the primitives that the peek
// protocol (stream.cpp) is built on. A pipe in PIPE_NOWAIT mode is waited on
// as a blocking one is.
class native_input {
public:
    explicit native_input(native_handle stream) noexcept;

    // Whether the stream is peeked into and then consumed with take, or
    // read as it comes with read.
    bool peeks() const noexcept { return access_ == access::pipe; }

    // Copies what the pipe holds into `into` without consuming it, waiting
    // for input: the count, 0 at the end of input or on an error.
    std::size_t peek(std::span<char> into) noexcept;
    // Consumes `count` characters that peek has shown; false if the pipe
    // fails first.
    bool take(std::size_t count, std::span<char> scratch) noexcept;
    // Reads and consumes what the stream has, as it comes: the count, 0 at
    // the end of input or on an error.
    std::size_t read(std::span<char> into) noexcept;
    // A file is set back by `count` characters.
    void seek_back(std::size_t count) noexcept;
    // Once the reading has ended, whose last span was `last`: at a console,
    // the rest of the typed line is consumed.
    void finish(std::string_view last, std::span<char> scratch) noexcept;

private:
    enum class access : unsigned char {
        as_it_comes,  // what is read is consumed
        file,         // seeked back at the end
        pipe,         // peeked with PeekNamedPipe
        console,      // read a line at a time, the rest of the line consumed at the end
    };

    void* handle_;
    access access_ = access::as_it_comes;
};

#endif
