// SPDX-License-Identifier: MIT
// The streams on Windows handles.
#include <algorithm>

#define WIN32_LEAN_AND_MEAN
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
        if (can_peek(state_.handle)) {
            state_.how = access::pipe;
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

native_input::~native_input() = default;

bool native_input::peeks() const noexcept { return state_.how == access::pipe; }

// The primitives are not const here although nothing of the state changes:
// the interface is the POSIX one too, where they change how the stream is
// read.
// NOLINTBEGIN(readability-make-member-function-const)
std::size_t native_input::peek(std::span<char> into) noexcept {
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
