// SPDX-License-Identifier: MIT
// Peeking into a pipe with Linux's tee, and taking from it with splice.
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

// tee that waits for input as read does, whatever the pipe's flags. A tee
// that keeps saying "nothing yet" where poll says there is input (as a
// filter of the system's calls can make it) fails: the pipe is then read as
// it comes.
ssize_t tee_waiting(int fd, const look_ahead::descriptors& own, std::size_t size) noexcept {
    return until_done(
        fd, POLLIN, [&] { return ::tee(fd, own.write, size, 0); }, false);
}

// tee that does not wait, whatever the pipe's flags: -1 with EAGAIN where a
// writer is there but nothing to read, 0 where no writer is.
ssize_t tee_at_once(int fd, const look_ahead::descriptors& own, std::size_t size) noexcept {
    return until_done(fd, 0, [&] { return ::tee(fd, own.write, size, SPLICE_F_NONBLOCK); });
}

// Whether pipe `fd` is one that pipe() made, not a FIFO of a file system:
// such a pipe lives where the look-ahead does.
bool is_anonymous(int fd, const look_ahead::descriptors& own) noexcept {
    struct stat pipe {};
    struct stat ours {};
    return ::fstat(fd, &pipe) == 0 && ::fstat(own.read, &ours) == 0 && pipe.st_dev == ours.st_dev;
}

// Once tee has copied nothing, whether pipe `fd` has ended: no writer is
// left. tee's nothing cannot tell: it is also what another reader leaves
// that empties the pipe between tee's wait and its copy. poll can: it
// reports a hang-up once no writer is left, and waits while one is. But a
// FIFO reports no hang-up to a reader that was opened without waiting until
// a writer has opened it. So where the pipe is a FIFO that has handed over
// no input yet and poll has nothing to say of it, a tee that does not wait
// tells whether a writer is there. 1 where the pipe has ended, 0 where it is
// to be looked at again, -1 on a failure.
int ended(int fd, const look_ahead::descriptors& own) noexcept {
    const bool hang_up_told = own.input_seen || is_anonymous(fd, own);
    for (;;) {
        const short ready = hang_up_told ? wait_for(fd, POLLIN) : ready_now(fd, POLLIN);
        if ((ready & POLLIN) != 0) {
            return 0;
        }
        if ((ready & POLLHUP) != 0) {
            return 1;
        }
        if (hang_up_told) {
            return -1;
        }
        char none = 0;
        const ssize_t got = tee_at_once(fd, own, sizeof none);
        if (got == 0) {
            return 1;
        }
        if (got > 0) {
            // Copied into the look-ahead, where it has no place: read out,
            // and the pipe looked at again from its start.
            return read_exactly(own.read, &none, static_cast<std::size_t>(got)) ? 0 : -1;
        }
        // A writer is there: poll now reports its hang-up too.
        if (errno != EAGAIN || wait_for(fd, POLLIN) == 0) {
            return -1;
        }
    }
}

// Where splice is refused, what peek showed is read from the pipe, where it
// is unless another reader has taken it, which a look that does not wait
// tells.
ssize_t take_by_reading(int fd, std::span<char> into) noexcept {
    if ((ready_now(fd, POLLIN) & POLLIN) == 0) {
        return 0;
    }
    const ssize_t got = until_done(fd, 0, [&] { return ::read(fd, into.data(), into.size()); });
    if (got < 0 && errno == EAGAIN) {
        return 0;
    }
    return got > 0 ? got : -1;
}

}  // namespace

namespace look_ahead {

bool open(descriptors& own) noexcept {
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

ssize_t peek(int fd, descriptors& own, std::span<char> into) noexcept {
    // The look-ahead is empty here: what the last tee copied into it was
    // read out at once. So tee copies what the pipe holds, up to the
    // buffer's size; a short tee only means that this is all there is for
    // now. A tee that keeps copying nothing where the pipe then holds input
    // (a filter's answer that never runs the call, say) is refused, as a
    // busy one is: the pipe is then read as it comes.
    for (int refused = 0; refused <= refusals_tolerated; ++refused) {
        const ssize_t got = tee_waiting(fd, own, into.size());
        if (got > 0) {
            own.input_seen = true;
            return read_exactly(own.read, into.data(), static_cast<std::size_t>(got)) ? got : -1;
        }
        if (got < 0) {
            return -1;
        }
        const int end = ended(fd, own);
        if (end != 0) {
            return end > 0 ? 0 : -1;
        }
    }
    return -1;
}

ssize_t take(int fd, descriptors& own, std::span<char> into) noexcept {
    if (own.take_by_reading) {
        return take_by_reading(fd, into);
    }
    // Into the look-ahead, and read out of it. Without waiting, whatever
    // the pipe's flags: what peek showed is there unless another reader has
    // taken it, and what arrives later was never looked at. The look-ahead
    // holds at least what tee copied into it, and so what splice moves. A
    // splice that moves nothing, or would block, where poll says that the
    // pipe holds input, is made again; one that keeps doing so is refused
    // (a filter's answer), as one that fails is.
    for (int refused = 0; refused <= refusals_tolerated; ++refused) {
        const ssize_t moved = until_done(fd, 0, [&] {
            return ::splice(fd, nullptr, own.write, nullptr, into.size(), SPLICE_F_NONBLOCK);
        });
        if (moved > 0) {
            return read_exactly(own.read, into.data(), static_cast<std::size_t>(moved)) ? moved
                                                                                        : -1;
        }
        if (moved < 0 && errno != EAGAIN) {
            break;
        }
        // Nothing there: another reader took it, or, where no writer is
        // left either, the pipe has ended.
        const short ready = ready_now(fd, POLLIN);
        if ((ready & POLLIN) == 0) {
            return moved == 0 && (ready & POLLHUP) != 0 ? -1 : 0;
        }
    }
    // Refused, as a filter or an emulator may: what peek showed is in the
    // pipe all the same.
    own.take_by_reading = true;
    return take_by_reading(fd, into);
}

}  // namespace look_ahead
