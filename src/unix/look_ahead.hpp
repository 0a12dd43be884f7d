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

// The program's own pipe, the look-ahead: what is peeked is copied into it,
// and what is taken passes through it. No file of the system's is needed.
struct descriptors {
    int read = -1;
    int write = -1;
};

// Whether pipe `fd` can be peeked into; if so, opens the look-ahead.
bool open(int fd, descriptors& own) noexcept;
void close(descriptors& own) noexcept;

// Copies what pipe `fd` holds into `into` without consuming it, waiting for
// input: the count, 0 at the end of input (no writer is left, or none has
// ever opened a FIFO), -1 where the pipe cannot be peeked into after all.
ssize_t peek(int fd, const descriptors& own, std::span<char> into) noexcept;

enum class taken : unsigned char {
    all,        // the count asked for
    shortfall,  // another reader took some: what was there, without waiting
    failed,     // the pipe failed or ended
};

// Consumes `count` characters of pipe `fd` that peek has shown, through
// the look-ahead into `scratch`, where they are dropped.
taken take(int fd, const descriptors& own, std::size_t count, std::span<char> scratch) noexcept;

}  // namespace look_ahead

#endif
