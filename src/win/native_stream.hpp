// SPDX-License-Identifier: MIT
#ifndef EXTREMES_WIN_NATIVE_STREAM_HPP
#define EXTREMES_WIN_NATIVE_STREAM_HPP

#include <cstddef>

// Windows' streams: handles. A HANDLE is a pointer; <windows.h> stays out of
// the program's other files.
using native_handle = void*;

// Winsock's DLL, loaded only where a stream turns out to be a socket, and
// the functions that the program calls in it, looked up once when it is
// loaded. Their types are Winsock's, which stay out of this header: each is
// kept as a function of no particular type, and called in its own
// (win/native_stream.cpp).
struct winsock_library {
    using function = void (*)();
    void* module = nullptr;
    function cleanup = nullptr;     // WSACleanup
    function last_error = nullptr;  // WSAGetLastError
    function receive = nullptr;     // recv
    function available = nullptr;   // ioctlsocket
    function wait = nullptr;        // select
};

// What native_input holds on Windows.
struct native_state {
    enum class access : unsigned char {
        as_it_comes,  // what is read is consumed: the first of it a byte at a time
        in_blocks,    // what is read is consumed, a block at a time
        file,         // seeked back at the end
        pipe,         // peeked with PeekNamedPipe
        socket,       // a byte stream, peeked with recv(MSG_PEEK)
        console,      // read a line at a time, the rest of the line consumed at the end
    };

    void* handle = nullptr;
    access how = access::as_it_comes;
    // Of a stream read as it comes, how much has been read so far.
    std::size_t read_so_far = 0;
    // Where the stream is a socket, Winsock, loaded for it alone: it is read
    // with Winsock's calls however it is read.
    winsock_library winsock;
};

#endif
