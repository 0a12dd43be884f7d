// SPDX-License-Identifier: MIT
// The streams on POSIX descriptors; a pipe is looked into with Linux's tee.
#include "stream.hpp"

#include <cerrno>
#include <csignal>

#include <fcntl.h>  // tee
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int descriptor(std::intptr_t handle) noexcept { return static_cast<int>(handle); }

// Waits until `fd` is ready for `events`, or has hung up or failed, which
// the next call on it then reports.
bool wait_for(int fd, short events) noexcept {
    pollfd ready{fd, events, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, -1);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

// Runs `call` until it neither is interrupted nor would block; a
// non-blocking descriptor waits for input as a blocking one does.
template <class Call>
ssize_t until_done(int fd, short events, Call call) noexcept {
    for (;;) {
        const ssize_t result = call();
        if (result >= 0) {
            return result;
        }
        if (errno == EINTR) {
            continue;
        }
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(fd, events)) {
            return -1;
        }
    }
}

ssize_t read_some(int fd, char* into, std::size_t size) noexcept {
    return until_done(fd, POLLIN, [&] { return ::read(fd, into, size); });
}

// Reads exactly `size` characters that are known to be there; false if the
// stream fails first.
bool read_exactly(int fd, char* into, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t got = read_some(fd, into, size);
        if (got <= 0) {
            return false;
        }
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

stream_state::~stream_state() { close_look_ahead(); }

void stream_state::close_look_ahead() noexcept {
    for (int& end : look_ahead) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

stream_handle standard_input() noexcept { return {STDIN_FILENO}; }
stream_handle standard_output() noexcept { return {STDOUT_FILENO}; }

std::string_view line_break() noexcept { return "\n"; }

void survive_failed_writes() noexcept {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

input_source::input_source(stream_handle stream, std::span<char> buffer) noexcept
    : handle_(stream.value), buffer_(buffer) {
    const int fd = descriptor(handle_);
    // A stream that has a position, a file above all, gets it set back at
    // the end. Asking for it is also the cheapest way to tell a file from
    // the rest, which is what most runs need.
    if (::lseek(fd, 0, SEEK_CUR) >= 0) {
        access_ = access::file;
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return;
    }
    if (S_ISSOCK(status.st_mode)) {
        access_ = access::socket;
    } else if (S_ISFIFO(status.st_mode) && ::pipe(state_.look_ahead) == 0) {
        access_ = access::pipe;
    }
}

std::string_view input_source::next_span() noexcept {
    const int fd = descriptor(handle_);
    // What was looked into has all been used: take it before looking on.
    if (window_ > 0) {
        const bool taken = read_exactly(fd, buffer_.data(), window_);
        window_ = 0;
        if (!taken) {
            return {};
        }
    }

    ssize_t got = -1;
    switch (access_) {
    case access::pipe:
        // tee copies what the pipe holds into the program's own pipe and
        // leaves it where it was; it waits for input as read does.
        got = until_done(fd, POLLIN,
                         [&] { return ::tee(fd, state_.look_ahead[1], buffer_.size(), 0); });
        if (got < 0) {
            // A system without tee, or one that refuses it for this pipe:
            // read it as it comes. A pipe that cannot be read at all fails
            // there too.
            state_.close_look_ahead();
            access_ = access::blocks;
            got = read_some(fd, buffer_.data(), buffer_.size());
            break;
        }
        if (got > 0 &&
            !read_exactly(state_.look_ahead[0], buffer_.data(), static_cast<std::size_t>(got))) {
            got = -1;
        }
        window_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        break;
    case access::socket:
        got = until_done(fd, POLLIN,
                         [&] { return ::recv(fd, buffer_.data(), buffer_.size(), MSG_PEEK); });
        window_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        break;
    case access::blocks:
    case access::file: got = read_some(fd, buffer_.data(), buffer_.size()); break;
    }
    if (got <= 0) {
        return {};
    }
    return {buffer_.data(), static_cast<std::size_t>(got)};
}

void input_source::give_back(std::size_t unused) noexcept {
    const int fd = descriptor(handle_);
    switch (access_) {
    case access::file:
        if (unused > 0) {
            ::lseek(fd, -static_cast<off_t>(unused), SEEK_CUR);
        }
        break;
    case access::pipe:
    case access::socket:
        if (window_ > unused) {
            read_exactly(fd, buffer_.data(), window_ - unused);
        }
        window_ = 0;
        break;
    case access::blocks: break;
    }
    state_.close_look_ahead();
}

void write_all(stream_handle stream, std::string_view bytes) noexcept {
    const int fd = descriptor(stream.value);
    while (!bytes.empty()) {
        const ssize_t written =
            until_done(fd, POLLOUT, [&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}
