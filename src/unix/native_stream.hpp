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
        as_it_comes,  // what is read is consumed
        file,         // anything with a position: seeked back at the end
        pipe,         // peeked through a pipe of the program's own (look_ahead.hpp)
        socket,       // a byte stream, peeked with recv(MSG_PEEK)
        messages,     // a message socket: each message read whole
    };

    int fd = -1;
    access how = access::as_it_comes;
    look_ahead::descriptors look_ahead;
    // Of a message longer than the buffer, what has not been read yet.
    std::size_t message_rest = 0;
};

#endif
