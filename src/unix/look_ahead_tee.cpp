// SPDX-License-Identifier: MIT
// Peeking into a pipe with Linux's tee and taking from it with splice.
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "unix/look_ahead.hpp"
#include "unix/wait.hpp"

namespace {

// Reads exactly `size` characters that are known to be there; false if the
// stream fails first. Each read asks for all that is still to come: a pipe
// written in packet mode (O_DIRECT) carries its packets into the
// look-ahead, and a read shorter than a packet would discard its rest.
bool read_exactly(int fd, char* into, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t got = until_done(fd, POLLIN, [&] { return ::read(fd, into, size); });
        if (got <= 0) {
            return false;
        }
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// After a tee of nothing: whether the pipe still has a writer. Waits until
// it has input or has none left.
bool still_written(int fd) noexcept {
    pollfd ready{fd, POLLIN, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, -1);
    } while (result < 0 && errno == EINTR);
    return result > 0 && (ready.revents & POLLIN) != 0;
}

}  // namespace

namespace look_ahead {

bool open(int /*fd*/, int (&look_ahead)[2]) noexcept {
    // pipe(), not pipe2(): the program starts no other program, so
    // close-on-exec is moot.
    return ::pipe(look_ahead) == 0;
}

ssize_t peek(int fd, const int (&look_ahead)[2], std::span<char> into) noexcept {
    for (;;) {
        // The look-ahead is empty here: what the last tee copied into it
        // was read out at once. So tee copies what the pipe holds, up to the
        // buffer's size; a short tee only means that this is all there is
        // for now. It waits for input as read does.
        const ssize_t got =
            until_done(fd, POLLIN, [&] { return ::tee(fd, look_ahead[1], into.size(), 0); });
        if (got < 0) {
            return -1;
        }
        if (got > 0) {
            return read_exactly(look_ahead[0], into.data(), static_cast<std::size_t>(got)) ? got
                                                                                           : -1;
        }
        // Nothing is the end only when no writer is left: another reader may
        // have emptied the pipe between tee's wait and its copy.
        if (!still_written(fd)) {
            return 0;
        }
    }
}

taken take(int fd, const int (&look_ahead)[2], std::size_t count,
           std::span<char> scratch) noexcept {
    while (count > 0) {
        // Moved through the look-ahead, which is then emptied again. Without
        // waiting, whatever the pipe's flags: what peek showed is there,
        // unless another reader has taken it, and what arrives later was
        // never looked at.
        const ssize_t moved = until_done(fd, 0, [&] {
            return ::splice(fd, nullptr, look_ahead[1], nullptr, std::min(count, scratch.size()),
                            SPLICE_F_NONBLOCK);
        });
        if (moved < 0 && errno == EAGAIN) {
            return taken::shortfall;
        }
        if (moved <= 0 ||
            !read_exactly(look_ahead[0], scratch.data(), static_cast<std::size_t>(moved))) {
            return taken::failed;
        }
        count -= static_cast<std::size_t>(moved);
    }
    return taken::all;
}

}  // namespace look_ahead
