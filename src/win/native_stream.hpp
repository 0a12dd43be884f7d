// SPDX-License-Identifier: MIT
#ifndef EXTREMES_WIN_NATIVE_STREAM_HPP
#define EXTREMES_WIN_NATIVE_STREAM_HPP

// Windows' streams: handles. A HANDLE is a pointer; <windows.h> stays out of
// the program's other files.
using native_handle = void*;

// What native_input holds on Windows.
struct native_state {
    enum class access : unsigned char {
        as_it_comes,  // what is read is consumed
        file,         // seeked back at the end
        pipe,         // peeked with PeekNamedPipe
        socket,       // a byte stream, peeked with recv(MSG_PEEK)
        console,      // read a line at a time, the rest of the line consumed at the end
    };

    void* handle = nullptr;
    access how = access::as_it_comes;
    // Where the stream is a socket, Winsock's DLL, loaded for it alone: it
    // is read with Winsock's calls however it is read.
    void* winsock = nullptr;
};

#endif
