// SPDX-License-Identifier: MIT
#ifndef EXTREMES_UNIX_NATIVE_STREAM_HPP
#define EXTREMES_UNIX_NATIVE_STREAM_HPP

#include <cstddef>

#include "unix/look_ahead.hpp"

// A POSIX system's streams: descriptors.
using native_handle = int;

// What native_input holds on a POSIX system.
struct native_state {
    enum class access : unsigned char {
        as_it_comes,  // what is read is consumed: the first of it a byte at a time
        terminal,     // what is read is consumed, a line at a time where lines are edited
        file,         // anything with a position: seeked back at the end
        pipe,         // peeked through a pipe of the program's own (look_ahead.hpp)
        socket,       // a byte stream, peeked with recv(MSG_PEEK)
        messages,     // a message socket: each message read whole
    };

    int fd = -1;
    access how = access::as_it_comes;
    look_ahead::descriptors look_ahead;
    // Of a stream read as it comes, how much has been read so far.
    std::size_t read_so_far = 0;
    // Of a message longer than the buffer, what has been peeked at, which
    // the socket's peek offset stays at while it is ours, and what has not.
    std::size_t message_seen = 0;
    std::size_t message_rest = 0;
};

#endif
