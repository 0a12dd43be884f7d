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

// How often a call may say "would block" right after poll has said that
// `fd` is ready (or has hung up), before until_done gives up: a filter of the system's calls
// can refuse one that way for ever, which would otherwise spin. Another
// reader that takes what poll saw does it now and then, never this often in
// a row.
constexpr int refusals_tolerated = 64;

// Runs `call` until it is neither interrupted by a signal nor would block:
// a non-blocking descriptor waits for `events` as a blocking one does. With
// no events, "would block" is returned as it is. Where `patient` is false,
// it is returned too once the call has said it refusals_tolerated times in a
// row after poll said that `fd` was ready.
template <class Call>
ssize_t until_done(int fd, short events, Call call, bool patient = true) noexcept {
    int refused = 0;
    for (;;) {
        const ssize_t result = call();
        if (result >= 0) {
            return result;
        }
        if (errno == EINTR) {
            continue;
        }
        if (events == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
            (!patient && refused == refusals_tolerated)) {
            return -1;
        }
        if (wait_for(fd, events) == 0) {
            return -1;
        }
        ++refused;
    }
}

#endif
