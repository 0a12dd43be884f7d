// SPDX-License-Identifier: MIT
#ifndef EXTREMES_UNIX_LOOK_AHEAD_HPP
#define EXTREMES_UNIX_LOOK_AHEAD_HPP

#include <cstddef>
#include <span>

#include <sys/types.h>

// Peeking into a pipe, where the system can: Linux's tee copies what a pipe
// holds into another pipe, the look-ahead, and leaves it where it was. One
// implementation is chosen by the build: look_ahead_tee.cpp where tee
// exists, look_ahead_none.cpp elsewhere, where pipes are read as they come.
namespace look_ahead {

// Whether pipe `fd` can be peeked into; if so, makes the look-ahead pipe.
bool open(int fd, int (&look_ahead)[2]) noexcept;

// Copies what pipe `fd` holds into `into` without consuming it, waiting for
// input: the count, 0 at the end of input, -1 where the pipe cannot be
// peeked into after all.
ssize_t peek(int fd, const int (&look_ahead)[2], std::span<char> into) noexcept;

enum class taken : unsigned char {
    all,        // the count asked for
    shortfall,  // another reader took some: what was there, without waiting
    failed,     // the pipe failed
};

// Consumes `count` characters of pipe `fd` that peek has shown.
taken take(int fd, const int (&look_ahead)[2], std::size_t count, std::span<char> scratch) noexcept;

}  // namespace look_ahead

#endif
