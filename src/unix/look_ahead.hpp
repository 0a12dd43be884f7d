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

// The program's own descriptors for peeking into a pipe.
struct descriptors {
    int read = -1;  // the look-ahead pipe's ends
    int write = -1;
    int sink = -1;  // where what is taken goes, unread: /dev/null, or a memory file
};

// Whether pipe `fd` can be peeked into; if so, opens the descriptors.
bool open(int fd, descriptors& own) noexcept;
void close(descriptors& own) noexcept;

// Copies what pipe `fd` holds into `into` without consuming it, waiting for
// input: the count, 0 at the end of input, -1 where the pipe cannot be
// peeked into after all.
ssize_t peek(int fd, const descriptors& own, std::span<char> into) noexcept;

enum class taken : unsigned char {
    all,        // the count asked for
    shortfall,  // another reader took some: what was there, without waiting
    failed,     // the pipe failed or ended
};

// Consumes `count` characters of pipe `fd` that peek has shown.
taken take(int fd, const descriptors& own, std::size_t count) noexcept;

}  // namespace look_ahead

#endif
