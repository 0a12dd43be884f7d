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

// Runs `call` until it is neither interrupted by a signal nor would block:
// a non-blocking descriptor waits for `events` as a blocking one does. With
// no events, "would block" is returned as it is.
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
        if (events == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || wait_for(fd, events) == 0) {
            return -1;
        }
    }
}

#endif
