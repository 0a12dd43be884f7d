// SPDX-License-Identifier: MIT
#ifndef EXTREMES_WIN_STREAM_STATE_HPP
#define EXTREMES_WIN_STREAM_STATE_HPP

// Reading a stream holds nothing on Windows beyond the stream itself: a
// pipe is looked into in place.
struct stream_state {};

#endif
