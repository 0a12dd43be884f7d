// SPDX-License-Identifier: MIT
// Peeking into a pipe with Linux's tee, and taking from it with splice.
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

// tee that does not wait, whatever the pipe's flags: -1 with EAGAIN where a
// writer is there but nothing to read, 0 where no writer is.
ssize_t tee_at_once(int fd, const look_ahead::descriptors& own, std::size_t size) noexcept {
    return until_done(fd, 0, [&] { return ::tee(fd, own.write, size, SPLICE_F_NONBLOCK); });
}

}  // namespace

namespace look_ahead {

bool open(int /*fd*/, descriptors& own) noexcept {
    // pipe(), not pipe2(), and no O_CLOEXEC: the program starts no other
    // program, so close-on-exec is moot.
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) {
        return false;
    }
    own.read = ends[0];
    own.write = ends[1];
    return true;
}

void close(descriptors& own) noexcept {
    for (int* const fd : {&own.read, &own.write}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

ssize_t peek(int fd, const descriptors& own, std::span<char> into) noexcept {
    // The look-ahead is empty here: what the last tee copied into it was
    // read out at once. So tee copies what the pipe holds, up to the
    // buffer's size; a short tee only means that this is all there is for
    // now. It waits for input as read does.
    ssize_t got = until_done(fd, POLLIN, [&] { return ::tee(fd, own.write, into.size(), 0); });
    if (got < 0) {
        return -1;
    }
    // Nothing is the end only when no writer is there, which a tee that
    // does not wait tells: another reader may have emptied the pipe between
    // tee's wait and its copy. Neither tee nor poll would wait for the
    // first writer of a FIFO that none has opened yet: that is the end, as
    // read says.
    while (got == 0) {
        got = tee_at_once(fd, own, into.size());
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            // A writer is there: wait for input and look again.
            if (errno != EAGAIN || wait_for(fd, POLLIN) == 0) {
                return -1;
            }
            got = 0;
        }
    }
    return read_exactly(own.read, into.data(), static_cast<std::size_t>(got)) ? got : -1;
}

taken take(int fd, const descriptors& own, std::size_t count, std::span<char> scratch) noexcept {
    while (count > 0) {
        // Into the look-ahead, and read out of it into the scratch, where it
        // is dropped. Without waiting, whatever the pipe's flags: what peek
        // showed is there unless another reader has taken it, and what
        // arrives later was never looked at. The look-ahead holds at least
        // what tee copied into it, and so what splice moves.
        const std::size_t size = std::min(count, scratch.size());
        const ssize_t moved = until_done(fd, 0, [&] {
            return ::splice(fd, nullptr, own.write, nullptr, size, SPLICE_F_NONBLOCK);
        });
        if (moved < 0 && errno == EAGAIN) {
            return taken::shortfall;
        }
        if (moved <= 0 ||
            !read_exactly(own.read, scratch.data(), static_cast<std::size_t>(moved))) {
            return taken::failed;
        }
        count -= static_cast<std::size_t>(moved);
    }
    return taken::all;
}

}  // namespace look_ahead
