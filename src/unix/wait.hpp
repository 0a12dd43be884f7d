// SPDX-License-Identifier: MIT
#ifndef EXTREMES_UNIX_WAIT_HPP
#define EXTREMES_UNIX_WAIT_HPP

#include <cerrno>

#include <poll.h>
#include <sys/types.h>

// Waits until `fd` is ready for `events`, or has hung up or failed, which the
// next call on it then reports; retried when a signal interrupts it. Returns
// what poll found (POLLIN, POLLHUP, ...), 0 if it failed.
inline short wait_for(int fd, short events) noexcept {
    pollfd ready{fd, events, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, -1);
    } while (result < 0 && errno == EINTR);
    return result > 0 ? ready.revents : short{0};
}

// What `fd` is ready for now, without waiting: as wait_for, 0 where it is
// ready for nothing yet.
inline short ready_now(int fd, short events) noexcept {
    pollfd ready{fd, events, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, 0);
    } while (result < 0 && errno == EINTR);
    return result > 0 ? ready.revents : short{0};
}

// How often a call may say "would block", or that a signal interrupted it,
// right after poll has said that `fd` is ready (or has hung up), before
// until_done gives up: a filter of the system's calls can refuse one that way
// for ever, which would otherwise spin. Another reader that takes what poll
// saw does it now and then, never this often in a row; and a signal
// interrupts a call only while it waits, which a ready descriptor does not
// make it do.
constexpr int refusals_tolerated = 64;

// Runs `call` until it neither would block nor is interrupted by a signal:
// a non-blocking descriptor waits for `events` as a blocking one does, and
// an interrupted call is made again once `fd` is ready. With no events,
// "would block" is returned as it is, and an interrupted call is made again
// at once. Either way, a call fails once it has been interrupted
// refusals_tolerated times and is interrupted again; where `patient` is
// false, so does one that has said so often that it would block.
template <class Call>
ssize_t until_done(int fd, short events, Call call, bool patient = true) noexcept {
    int refused = 0;
    int interrupted = 0;
    for (;;) {
        const ssize_t result = call();
        if (result >= 0) {
            return result;
        }
        if (errno == EINTR) {
            if (interrupted == refusals_tolerated) {
                return -1;
            }
            ++interrupted;
        } else if (events == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
                   (!patient && refused == refusals_tolerated)) {
            return -1;
        } else {
            ++refused;
        }
        if (events != 0 && wait_for(fd, events) == 0) {
            return -1;
        }
    }
}

#endif
