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

// Whether `handle` is a pipe in PIPE_NOWAIT mode, which answers "no data"
// or "no room" at once instead of waiting.
bool is_nowait_pipe(HANDLE handle) noexcept {
    DWORD state = 0;
    return GetNamedPipeHandleState(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) != 0 &&
           (state & PIPE_NOWAIT) != 0;
}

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
// system's folder only where standard input turns out to be a socket, so
// that the program needs nothing beyond what every Windows has and a run on
// anything else does not pay for it. Its functions are looked up by name,
// in the type of their declaration.
template <class Function>
Function* winsock_function(const native_state& state, const char* name) noexcept {
    // GetProcAddress's result stands for a function of any type.
    return reinterpret_cast<Function*>(
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(state.winsock), name)));
}

SOCKET socket_of(const native_state& state) noexcept {
    return reinterpret_cast<SOCKET>(state.handle);
}

// Whether the handle is a socket that can have input: one with an address,
// as every connected socket has. (Wine neither gives the type of a socket
// that the process inherited nor refuses FIONREAD on a pipe.) If it is,
// Winsock stays loaded for it.
//
// Any socket is peeked and then consumed as a byte stream is: a datagram is
// consumed whole by a read of any part of it, as a message socket is read
// elsewhere, and a UDP datagram fits in the buffer.
bool open_socket(native_state& state) noexcept {
    state.winsock = LoadLibraryExW(L"ws2_32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (state.winsock == nullptr) {
        return false;
    }
    bool found = true;
    for (const char* name : {"WSAStartup", "WSACleanup", "WSAGetLastError", "getsockname", "recv",
                             "ioctlsocket", "select"}) {
        found = found && GetProcAddress(static_cast<HMODULE>(state.winsock), name) != nullptr;
    }
    WSADATA data{};
    if (found &&
        winsock_function<decltype(WSAStartup)>(state, "WSAStartup")(MAKEWORD(2, 2), &data) == 0) {
        sockaddr_storage address{};
        int size = sizeof address;
        if (winsock_function<decltype(getsockname)>(state, "getsockname")(
                socket_of(state), reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            return true;
        }
        winsock_function<decltype(WSACleanup)>(state, "WSACleanup")();
    }
    FreeLibrary(static_cast<HMODULE>(state.winsock));
    state.winsock = nullptr;
    return false;
}

// Waits until a non-blocking socket has input or has ended; false on an
// error.
bool wait_for_input(const native_state& state) noexcept {
    fd_set readable{};
    readable.fd_count = 1;
    readable.fd_array[0] = socket_of(state);
    return winsock_function<decltype(select)>(state, "select")(0, &readable, nullptr, nullptr,
                                                               nullptr) > 0;
}

// recv, waiting as on a blocking socket whatever the socket's mode: the
// count, 0 at the end or on an error. A datagram longer than `into` fills
// it, and its rest is lost as with any read.
std::size_t receive(const native_state& state, std::span<char> into, int flags) noexcept {
    const auto receive_once = winsock_function<decltype(recv)>(state, "recv");
    const int size = static_cast<int>(std::min<std::size_t>(into.size(), INT_MAX));
    for (;;) {
        const int got = receive_once(socket_of(state), into.data(), size, flags);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        const int error = winsock_function<decltype(WSAGetLastError)>(state, "WSAGetLastError")();
        if (error == WSAEMSGSIZE) {
            return static_cast<std::size_t>(size);
        }
        if (error != WSAEWOULDBLOCK || !wait_for_input(state)) {
            return 0;
        }
    }
}

// Consumes `count` characters that a peek has shown, without waiting: where
// another reader has taken some, what is left is taken and the socket read
// as it comes from then on.
bool take_from_socket(native_state& state, std::size_t count, std::span<char> scratch) noexcept {
    const auto has = winsock_function<decltype(ioctlsocket)>(state, "ioctlsocket");
    while (count > 0) {
        u_long available = 0;
        if (has(socket_of(state), FIONREAD, &available) != 0) {
            return false;
        }
        if (available == 0) {
            state.how = access::as_it_comes;
            return true;
        }
        const std::size_t got = receive(
            state, scratch.first(std::min({count, scratch.size(), std::size_t{available}})), 0);
        if (got == 0) {
            return false;
        }
        count -= got;
    }
    return true;
}

// A console that hands over a typed line at a time.
bool is_line_console(HANDLE handle) noexcept {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0 && (mode & ENABLE_LINE_INPUT) != 0;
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
        } else if (open_socket(state_)) {
            state_.how = access::socket;
        }
        break;
    case FILE_TYPE_CHAR:
        if (is_line_console(state_.handle)) {
            state_.how = access::console;
        }
        break;
    default: break;  // another device: read as it comes
    }
}

native_input::~native_input() {
    if (state_.winsock != nullptr) {
        winsock_function<decltype(WSACleanup)>(state_, "WSACleanup")();
        FreeLibrary(static_cast<HMODULE>(state_.winsock));
    }
}

bool native_input::peeks() const noexcept {
    return state_.how == access::pipe || state_.how == access::socket;
}

// The primitives are not const here although nothing of the state changes:
// the interface is the POSIX one too, where they change how the stream is
// read.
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

bool native_input::take(std::size_t count, std::span<char> scratch) noexcept {
    if (state_.how == access::socket) {
        return take_from_socket(state_, count, scratch);
    }
    while (count > 0) {
        const DWORD got = read_some(state_.handle, scratch.data(), std::min(count, scratch.size()));
        if (got == 0) {
            return false;
        }
        count -= got;
    }
    return true;
}

std::size_t native_input::read(std::span<char> into) noexcept {
    if (state_.winsock != nullptr) {
        return receive(state_, into, 0);
    }
    return read_some(state_.handle, into.data(), into.size());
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

void write_all(native_handle stream, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (WriteFile(stream, bytes.data(), at_most(bytes.size()), &written, nullptr) == 0) {
            return;
        }
        if (written == 0) {
            // A full PIPE_NOWAIT pipe takes nothing and says so by success.
            if (!is_nowait_pipe(stream)) {
                return;
            }
            Sleep(nowait_pause_ms);
        }
        bytes.remove_prefix(written);
    }
}
