// SPDX-License-Identifier: MIT
// Peeking into a pipe with Linux's tee, and taking from it with splice.
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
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
    own.sink = ::open("/dev/null", O_WRONLY);
    if (own.sink < 0) {
        // No /dev, as in a bare chroot or container: a file in memory of
        // the program's own, each take written over the last.
        own.sink = ::memfd_create("taken", 0);
    }
    if (own.sink < 0) {
        close(own);
        return false;
    }
    return true;
}

void close(descriptors& own) noexcept {
    for (int* const fd : {&own.read, &own.write, &own.sink}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

ssize_t peek(int fd, const descriptors& own, std::span<char> into) noexcept {
    for (;;) {
        // The look-ahead is empty here: what the last tee copied into it
        // was read out at once. So tee copies what the pipe holds, up to the
        // buffer's size; a short tee only means that this is all there is
        // for now. It waits for input as read does.
        const ssize_t got =
            until_done(fd, POLLIN, [&] { return ::tee(fd, own.write, into.size(), 0); });
        if (got < 0) {
            return -1;
        }
        if (got > 0) {
            return read_exactly(own.read, into.data(), static_cast<std::size_t>(got)) ? got : -1;
        }
        // Nothing is the end only when no writer is left (hung up with
        // nothing to read): another reader may have emptied the pipe between
        // tee's wait and its copy. Otherwise wait for input and look again.
        if ((wait_for(fd, POLLIN) & POLLIN) == 0) {
            return 0;
        }
    }
}

taken take(int fd, const descriptors& own, std::size_t count) noexcept {
    while (count > 0) {
        // Moved to the sink unread, always at its start. Without waiting,
        // whatever the pipe's flags: what peek showed is there unless
        // another reader has taken it, and what arrives later was never
        // looked at.
        const ssize_t moved = until_done(fd, 0, [&] {
            loff_t start = 0;
            return ::splice(fd, nullptr, own.sink, &start, count, SPLICE_F_NONBLOCK);
        });
        if (moved < 0 && errno == EAGAIN) {
            return taken::shortfall;
        }
        if (moved <= 0) {
            return taken::failed;
        }
        count -= static_cast<std::size_t>(moved);
    }
    return taken::all;
}

}  // namespace look_ahead
