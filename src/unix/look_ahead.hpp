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
    // splice has been refused (a filter of the system's calls, say): what
    // is taken is read from the pipe itself.
    bool take_by_reading = false;
    // The pipe has handed over input, and so has had a writer since it was
    // opened: poll reports its hang-up.
    bool input_seen = false;
};

// Opens the look-ahead; false where there is none to be had: the system has
// no tee, or no descriptor is left for it. Whether a stream can be peeked
// into through it, only the first peek tells.
bool open(descriptors& own) noexcept;
void close(descriptors& own) noexcept;

// Copies what pipe `fd` holds into `into` without consuming it, waiting for
// input: the count, 0 at the end of input (no writer is left, or none has
// ever opened a FIFO), -1 where the pipe cannot be peeked into after all.
ssize_t peek(int fd, descriptors& own, std::span<char> into) noexcept;

// Consumes into `into` the first characters of pipe `fd` that peek has
// shown, at most its size, without waiting: the count, 0 where another
// reader has taken them, -1 where the pipe fails or ends.
ssize_t take(int fd, descriptors& own, std::span<char> into) noexcept;

}  // namespace look_ahead

#endif
