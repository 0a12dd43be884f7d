// SPDX-License-Identifier: MIT
#ifndef EXTREMES_UNIX_STREAM_STATE_HPP
#define EXTREMES_UNIX_STREAM_STATE_HPP

// What reading a stream holds on a POSIX system: where a pipe is looked
// into, a pipe of the program's own that it is copied into, for the time of
// the reading.
struct stream_state {
    stream_state() noexcept = default;
    ~stream_state();
    stream_state(const stream_state&) = delete;
    stream_state& operator=(const stream_state&) = delete;

    void close_look_ahead() noexcept;

    int look_ahead[2] = {-1, -1};  // its read and write ends
};

#endif
