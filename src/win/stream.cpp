// SPDX-License-Identifier: MIT
// The streams on Windows handles.
#include "stream.hpp"

#include <algorithm>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HANDLE native(std::intptr_t handle) noexcept {
    return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

// ReadFile and WriteFile take a 32-bit count.
DWORD at_most(std::size_t size) noexcept {
    return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

DWORD read_some(HANDLE handle, char* into, std::size_t size) noexcept {
    DWORD got = 0;
    if (ReadFile(handle, into, at_most(size), &got, nullptr) == 0) {
        return 0;
    }
    return got;
}

// Reads exactly `size` characters that are known to be there; false if the
// stream fails first.
bool read_exactly(HANDLE handle, char* into, std::size_t size) noexcept {
    while (size > 0) {
        const DWORD got = read_some(handle, into, size);
        if (got == 0) {
            return false;
        }
        into += got;
        size -= got;
    }
    return true;
}

// Whether the pipe can be looked into. A pipe that is not the system's own
// (wine's wrapping of a Unix pipe) refuses; one whose writer has gone is
// still a pipe, at its end.
bool can_peek(HANDLE handle) noexcept {
    DWORD available = 0;
    return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0 ||
           GetLastError() == ERROR_BROKEN_PIPE;
}

}  // namespace

stream_handle standard_input() noexcept {
    return {reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE))};
}

stream_handle standard_output() noexcept {
    return {reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE))};
}

std::string_view line_break() noexcept { return "\r\n"; }

// A failed write is only an error code on Windows.
void survive_failed_writes() noexcept {}

input_source::input_source(stream_handle stream, std::span<char> buffer) noexcept
    : handle_(stream.value), buffer_(buffer) {
    const HANDLE handle = native(handle_);
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: access_ = access::file; break;
    case FILE_TYPE_PIPE:
        if (can_peek(handle)) {
            access_ = access::pipe;
        }
        break;
    default: break;  // a console or another device: read as it comes
    }
}

std::string_view input_source::next_span() noexcept {
    const HANDLE handle = native(handle_);
    // What was looked into has all been used: take it before looking on.
    if (window_ > 0) {
        const bool taken = read_exactly(handle, buffer_.data(), window_);
        window_ = 0;
        if (!taken) {
            return {};
        }
    }

    DWORD got = 0;
    if (access_ == access::pipe) {
        for (;;) {
            DWORD available = 0;
            if (PeekNamedPipe(handle, buffer_.data(), at_most(buffer_.size()), &got, &available,
                              nullptr) == 0) {
                return {};  // the writer has gone and the pipe is empty, or it failed
            }
            if (got > 0) {
                break;
            }
            // Empty: a read of nothing returns once there is input.
            DWORD none = 0;
            if (ReadFile(handle, buffer_.data(), 0, &none, nullptr) == 0) {
                return {};
            }
        }
        window_ = got;
    } else {
        got = read_some(handle, buffer_.data(), buffer_.size());
    }
    return {buffer_.data(), got};
}

void input_source::give_back(std::size_t unused) noexcept {
    const HANDLE handle = native(handle_);
    switch (access_) {
    case access::file:
        if (unused > 0) {
            LARGE_INTEGER back{};
            back.QuadPart = -static_cast<LONGLONG>(unused);
            SetFilePointerEx(handle, back, nullptr, FILE_CURRENT);
        }
        break;
    case access::pipe:
        if (window_ > unused) {
            read_exactly(handle, buffer_.data(), window_ - unused);
        }
        window_ = 0;
        break;
    case access::blocks:
    case access::socket: break;
    }
}

void write_all(stream_handle stream, std::string_view bytes) noexcept {
    const HANDLE handle = native(stream.value);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (WriteFile(handle, bytes.data(), at_most(bytes.size()), &written, nullptr) == 0 ||
            written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}
