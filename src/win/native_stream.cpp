// SPDX-License-Identifier: MIT
// The streams on Windows handles.
#include <algorithm>
#include <climits>

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
// (after winsock2.h, which has to come first)
#include <windows.h>

#include "stream.hpp"

namespace {

using access = native_state::access;

// How long a wait on a PIPE_NOWAIT pipe sleeps between two looks: short for
// the user, long enough that waiting costs no measurable time.
constexpr DWORD nowait_pause_ms = 10;

// ReadFile and WriteFile take a 32-bit count.
DWORD at_most(std::size_t size) noexcept {
    return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

// The pipe's modes (PIPE_NOWAIT, PIPE_READMODE_MESSAGE), none where
// `handle` is not a pipe of Windows' own.
DWORD pipe_modes(HANDLE handle) noexcept {
    DWORD state = 0;
    return GetNamedPipeHandleState(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) != 0
               ? state
               : 0;
}

// Whether `handle` is a pipe in PIPE_NOWAIT mode, which answers "no data"
// or "no room" at once instead of waiting.
bool is_nowait_pipe(HANDLE handle) noexcept { return (pipe_modes(handle) & PIPE_NOWAIT) != 0; }

// Reads what the stream has: the count, 0 at the end or on an error. A
// message longer than `size` is read in parts: a read that fills the buffer
// reports ERROR_MORE_DATA, and its bytes count. (A PIPE_NOWAIT pipe is read
// here only for what a peek has shown to be there.)
DWORD read_some(HANDLE handle, char* into, std::size_t size) noexcept {
    DWORD got = 0;
    if (ReadFile(handle, into, at_most(size), &got, nullptr) != 0 ||
        GetLastError() == ERROR_MORE_DATA) {
        return got;
    }
    return 0;
}

// Whether the pipe can be peeked into. A pipe that is not the system's own
// (wine's wrapping of a Unix pipe) refuses; one whose writer has gone is
// still a pipe, at its end.
bool can_peek(HANDLE handle) noexcept {
    DWORD available = 0;
    return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0 ||
           GetLastError() == ERROR_BROKEN_PIPE;
}

// Winsock is not among the program's imports: it is loaded from the
// system's folder only where a stream turns out to be a socket, so that the
// program needs nothing beyond what every Windows has and a run on anything
// else does not pay for it. Its functions are looked up by name once, and
// called in the type of their declaration.
template <class Function>
Function* as(winsock_library::function function) noexcept {
    return reinterpret_cast<Function*>(function);
}

winsock_library::function look_up(HMODULE module, const char* name) noexcept {
    // GetProcAddress's result stands for a function of any type.
    return reinterpret_cast<winsock_library::function>(GetProcAddress(module, name));
}

void unload(winsock_library& winsock) noexcept {
    if (winsock.module != nullptr) {
        as<decltype(WSACleanup)>(winsock.cleanup)();
        FreeLibrary(static_cast<HMODULE>(winsock.module));
    }
    winsock = {};
}

SOCKET socket_of(HANDLE handle) noexcept { return reinterpret_cast<SOCKET>(handle); }

// Loads Winsock for `handle`, if it is a socket that can have input or
// output: one with an address, as every connected socket has. (Wine neither
// gives the type of a socket that the process inherited nor refuses
// FIONREAD on a pipe.)
//
// Any socket is peeked and then consumed as a byte stream is: a datagram is
// consumed whole by a read of any part of it, as a message socket is read
// elsewhere, and a UDP datagram fits in the buffer.
bool load(winsock_library& winsock, HANDLE handle) noexcept {
    const HMODULE module = LoadLibraryExW(L"ws2_32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        return false;
    }
    const auto startup = look_up(module, "WSAStartup");
    const auto address_of = look_up(module, "getsockname");
    winsock = {module,
               look_up(module, "WSACleanup"),
               look_up(module, "WSAGetLastError"),
               look_up(module, "recv"),
               look_up(module, "ioctlsocket"),
               look_up(module, "select")};
    WSADATA data{};
    if (startup == nullptr || address_of == nullptr || winsock.cleanup == nullptr ||
        winsock.last_error == nullptr || winsock.receive == nullptr ||
        winsock.available == nullptr || winsock.wait == nullptr ||
        as<decltype(WSAStartup)>(startup)(MAKEWORD(2, 2), &data) != 0) {
        FreeLibrary(module);
        winsock = {};
        return false;
    }
    sockaddr_storage address{};
    int size = sizeof address;
    if (as<decltype(getsockname)>(address_of)(socket_of(handle),
                                              reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        unload(winsock);
        return false;
    }
    return true;
}

// Waits until the socket has input or has ended (`for_input`), or has room
// for output; false on an error.
bool wait_for(const winsock_library& winsock, HANDLE handle, bool for_input) noexcept {
    fd_set ready{};
    ready.fd_count = 1;
    ready.fd_array[0] = socket_of(handle);
    return as<decltype(select)>(winsock.wait)(0, for_input ? &ready : nullptr,
                                              for_input ? nullptr : &ready, nullptr, nullptr) > 0;
}

// recv, waiting as on a blocking socket whatever the socket's mode: the
// count, 0 at the end or on an error. A datagram longer than `into` fills
// it, and its rest is lost as with any read.
std::size_t receive(const native_state& state, std::span<char> into, int flags) noexcept {
    const int size = static_cast<int>(std::min<std::size_t>(into.size(), INT_MAX));
    for (;;) {
        const int got = as<decltype(recv)>(state.winsock.receive)(socket_of(state.handle),
                                                                  into.data(), size, flags);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        const int error = as<decltype(WSAGetLastError)>(state.winsock.last_error)();
        if (error == WSAEMSGSIZE) {
            return static_cast<std::size_t>(size);
        }
        if (error != WSAEWOULDBLOCK || !wait_for(state.winsock, state.handle, true)) {
            return 0;
        }
    }
}

// Consumes into `into` what a peek has shown, without waiting: what the
// socket holds, at most. The count, 0 where it holds nothing (another
// reader has taken it), -1 on an error.
std::ptrdiff_t take_from_socket(const native_state& state, std::span<char> into) noexcept {
    u_long available = 0;
    if (as<decltype(ioctlsocket)>(state.winsock.available)(socket_of(state.handle), FIONREAD,
                                                           &available) != 0) {
        return -1;
    }
    if (available == 0) {
        return 0;
    }
    const std::size_t got =
        receive(state, into.first(std::min(into.size(), std::size_t{available})), 0);
    return got > 0 ? static_cast<std::ptrdiff_t>(got) : -1;
}

// How a pipe that can be peeked into neither as a pipe nor as a socket is
// read: one in message mode a message at a time, as its writer sent them;
// any other (wine's wrapping of a Unix pipe) a byte at a time at first.
access unpeekable_pipe_access(HANDLE handle) noexcept {
    return (pipe_modes(handle) & PIPE_READMODE_MESSAGE) != 0 ? access::in_blocks
                                                             : access::as_it_comes;
}

// How a character device is read. A console with line input hands over a
// typed line a read, and a read of a byte would leave the line's rest to
// the shell; one without hands over what has been typed, consumed as it is
// read. Another device is read a byte at a time at first.
access device_access(HANDLE handle) noexcept {
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) == 0) {
        return access::as_it_comes;
    }
    return (mode & ENABLE_LINE_INPUT) != 0 ? access::console : access::in_blocks;
}

}  // namespace

native_handle standard_input() noexcept { return GetStdHandle(STD_INPUT_HANDLE); }
native_handle standard_output() noexcept { return GetStdHandle(STD_OUTPUT_HANDLE); }

std::string_view line_break() noexcept { return "\r\n"; }

// A failed write is only an error code on Windows.
void survive_failed_writes() noexcept {}

native_input::native_input(native_handle stream) noexcept {
    state_.handle = stream;
    switch (GetFileType(state_.handle)) {
    case FILE_TYPE_DISK: state_.how = access::file; break;
    case FILE_TYPE_PIPE:
        // Sockets are pipes to GetFileType, but cannot be peeked as pipes.
        if (can_peek(state_.handle)) {
            state_.how = access::pipe;
        } else if (load(state_.winsock, state_.handle)) {
            state_.how = access::socket;
        } else {
            state_.how = unpeekable_pipe_access(state_.handle);
        }
        break;
    case FILE_TYPE_CHAR: state_.how = device_access(state_.handle); break;
    default: break;  // anything else: read as it comes
    }
}

native_input::~native_input() { unload(state_.winsock); }

bool native_input::peeks() const noexcept {
    return state_.how == access::pipe || state_.how == access::socket;
}

// Some primitives are not const here although they change nothing of the
// state: the interface is the POSIX one too, where they change how the
// stream is read.
// NOLINTBEGIN(readability-make-member-function-const)
std::size_t native_input::peek(std::span<char> into) noexcept {
    if (state_.how == access::socket) {
        return receive(state_, into, MSG_PEEK);
    }
    for (;;) {
        DWORD got = 0;
        DWORD available = 0;
        if (PeekNamedPipe(state_.handle, into.data(), at_most(into.size()), &got, &available,
                          nullptr) == 0) {
            return 0;  // the writer has gone and the pipe is empty, or it failed
        }
        if (got > 0) {
            return got;
        }
        // Empty: a read of nothing returns once there is input. It returns
        // at once on a PIPE_NOWAIT pipe ("no data"), and on a pipe in message
        // mode may say "more data" before a message has come (wine does):
        // the pipe is then looked at again after a pause.
        DWORD none = 0;
        if (ReadFile(state_.handle, into.data(), 0, &none, nullptr) == 0) {
            const DWORD error = GetLastError();
            if (error != ERROR_NO_DATA && error != ERROR_MORE_DATA) {
                return 0;
            }
            Sleep(nowait_pause_ms);
        }
    }
}

std::ptrdiff_t native_input::take(std::span<char> into) noexcept {
    if (state_.how == access::socket) {
        return take_from_socket(state_, into);
    }
    // Of what peek showed, what is still there: a read of more would wait
    // for what was never looked at.
    DWORD available = 0;
    if (PeekNamedPipe(state_.handle, nullptr, 0, nullptr, &available, nullptr) == 0) {
        return -1;
    }
    if (available == 0) {
        return 0;
    }
    const DWORD got =
        read_some(state_.handle, into.data(), std::min(into.size(), std::size_t{available}));
    return got > 0 ? static_cast<std::ptrdiff_t>(got) : -1;
}

void native_input::read_as_it_comes() noexcept { state_.how = access::as_it_comes; }

// A socket is read in blocks throughout: under wine its type cannot be
// told, and a datagram read in part loses its rest.
std::size_t native_input::read(std::span<char> into) noexcept {
    if (state_.winsock.module != nullptr) {
        return receive(state_, into, 0);
    }
    if (state_.how == access::as_it_comes) {
        into = as_it_comes_span(into, state_.read_so_far);
    }
    const DWORD got = read_some(state_.handle, into.data(), into.size());
    state_.read_so_far += got;
    return got;
}

void native_input::seek_back(std::size_t count) const noexcept {
    if (state_.how == access::file && count > 0) {
        LARGE_INTEGER back{};
        back.QuadPart = -static_cast<LONGLONG>(count);
        SetFilePointerEx(state_.handle, back, nullptr, FILE_CURRENT);
    }
}

void native_input::finish(std::string_view last, std::span<char> scratch) noexcept {
    // A console hands over at most a buffer of a line at a time and keeps
    // the rest for the next read: consumed here through the line break, so
    // that none of what was typed on the line reaches the shell.
    if (state_.how != access::console) {
        return;
    }
    while (!last.empty() && last.back() != '\n') {
        last = {scratch.data(), read_some(state_.handle, scratch.data(), scratch.size())};
    }
}

// NOLINTEND(readability-make-member-function-const)

// Writes all of `bytes`. A full PIPE_NOWAIT pipe takes nothing and says so
// by success: it is written again after a pause. A non-blocking socket says
// "would block": Winsock is loaded for it, to wait for room.
void write_all(native_handle stream, std::string_view bytes) noexcept {
    winsock_library winsock;
    while (!bytes.empty()) {
        DWORD written = 0;
        if (WriteFile(stream, bytes.data(), at_most(bytes.size()), &written, nullptr) == 0) {
            if (GetLastError() != WSAEWOULDBLOCK ||
                (winsock.module == nullptr && !load(winsock, stream)) ||
                !wait_for(winsock, stream, false)) {
                break;
            }
        } else if (written == 0) {
            if (!is_nowait_pipe(stream)) {
                break;
            }
            Sleep(nowait_pause_ms);
        }
        bytes.remove_prefix(written);
    }
    unload(winsock);
}
