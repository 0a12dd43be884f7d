// SPDX-License-Identifier: MIT
// The streams on POSIX descriptors.
#include <algorithm>
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stream.hpp"
#include "unix/wait.hpp"

namespace {

using access = native_state::access;

ssize_t read_some(int fd, std::span<char> into) noexcept {
    return until_done(fd, POLLIN, [&] { return ::read(fd, into.data(), into.size()); });
}

std::size_t count_of(ssize_t result) noexcept {
    return result > 0 ? static_cast<std::size_t>(result) : 0;
}

// A socket's type, or 0 where it cannot be told.
int socket_type(int fd) noexcept {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 ? type : 0;
}

// The socket's peek offset (Linux's SO_PEEK_OFF), -1 where none is set or
// the system has none.
int peek_offset(int fd) noexcept {
#if defined(SO_PEEK_OFF)
    int offset = -1;
    socklen_t size = sizeof offset;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEEK_OFF, &offset, &size) == 0 ? offset : -1;
#else
    (void)fd;
    return -1;
#endif
}

// Whether the socket's peeks start where its reads do. With a peek offset
// set, a peek starts further on than what a read consumes, the two cannot
// be matched, and each peek moves the offset on.
bool peeks_from_the_front(int fd) noexcept { return peek_offset(fd) == -1; }

// Sets the socket's peek offset, -1 for none; false where it has none.
bool set_peek_offset(int fd, int offset) noexcept {
#if defined(SO_PEEK_OFF)
    return ::setsockopt(fd, SOL_SOCKET, SO_PEEK_OFF, &offset, sizeof offset) == 0;
#else
    (void)fd;
    (void)offset;
    return false;
#endif
}

// Whether the message begun is still the socket's first. The peek offset is
// ours while it is read in parts, and stands where the last part ended;
// another reader that takes the message has the kernel take its length off
// the offset.
bool message_still_there(const native_state& state) noexcept {
    return peek_offset(state.fd) == static_cast<int>(state.message_seen);
}

// Done with the message begun: the peek offset is left as it was found.
void forget_message(native_state& state) noexcept {
    set_peek_offset(state.fd, -1);
    state.message_seen = 0;
    state.message_rest = 0;
}

// Consumes the message that a read has begun, unless another reader has
// taken it: the first message is then one that nobody has looked at.
void consume_message(native_state& state) noexcept {
    if (message_still_there(state)) {
        ::recv(state.fd, nullptr, 0, MSG_DONTWAIT);
    }
    forget_message(state);
}

// A message is read whole, however long: one that does not fit in `into` is
// peeked at in parts, through a peek offset of the program's own, and
// consumed after its last part.
std::size_t read_message(native_state& state, std::span<char> into) noexcept {
    const auto receive = [&](std::size_t size, int flags) {
        return until_done(state.fd, POLLIN,
                          [&] { return ::recv(state.fd, into.data(), size, flags); });
    };
    if (state.message_rest > 0 && message_still_there(state)) {
        const std::size_t got =
            count_of(receive(std::min(state.message_rest, into.size()), MSG_PEEK));
        state.message_seen += got;
        state.message_rest -= got;
        // Seen whole, or the socket failed.
        if (got == 0 || state.message_rest == 0) {
            consume_message(state);
        }
        return got;
    }
    // Another reader took the message begun: what follows is read as new.
    if (state.message_rest > 0) {
        forget_message(state);
    }
    // With a peek offset of the parent's, the message is not peeked at: it
    // is read, and what does not fit is lost, as with any read.
    if (peeks_from_the_front(state.fd)) {
        // MSG_TRUNC: the message's whole length, however much is copied.
        const std::size_t length = count_of(receive(into.size(), MSG_PEEK | MSG_TRUNC));
        if (length > into.size() && set_peek_offset(state.fd, static_cast<int>(into.size()))) {
            state.message_seen = into.size();
            state.message_rest = length - into.size();
            return into.size();
        }
    }
    return count_of(receive(into.size(), 0));
}

// How a stream that has no position is read, but for peeking into a pipe.
access access_to(int fd) noexcept {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return access::as_it_comes;
    }
    if (S_ISSOCK(status.st_mode)) {
        // Only a byte stream can be consumed in part: a read of part of a
        // datagram or a packet discards its rest.
        if (socket_type(fd) != SOCK_STREAM) {
            return access::messages;
        }
        return peeks_from_the_front(fd) ? access::socket : access::as_it_comes;
    }
    if (S_ISCHR(status.st_mode) && ::isatty(fd) != 0) {
        // A byte at a time would leave the rest of the typed line to the
        // shell: a terminal hands over a line a read, which is consumed
        // whole, and keeps what is typed ahead.
        return access::terminal;
    }
    return access::as_it_comes;
}

}  // namespace

native_handle standard_input() noexcept { return STDIN_FILENO; }
native_handle standard_output() noexcept { return STDOUT_FILENO; }

std::string_view line_break() noexcept { return "\n"; }

void survive_failed_writes() noexcept {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

native_input::native_input(native_handle stream) noexcept {
    state_.fd = stream;
    // A stream that has a position, a file above all, is seeked back at the
    // end. Asking for it is also the cheapest way to tell a file from the
    // rest, which is what most runs need.
    if (::lseek(state_.fd, 0, SEEK_CUR) >= 0) {
        state_.how = access::file;
        return;
    }
    // Anything else is taken for a pipe, by far the commonest, until the
    // first peek shows otherwise: asking first would cost every run through
    // a pipe a call more.
    if (look_ahead::open(state_.look_ahead)) {
        state_.how = access::pipe;
        return;
    }
    state_.how = access_to(state_.fd);
}

// The look-ahead stays open: the program ends right after the reading, and
// the end of the process closes it with every other descriptor. Closing it
// here would be the dearest call of a run through a pipe, the first call of
// close being bound to the C library on the way.
native_input::~native_input() = default;

bool native_input::peeks() const noexcept {
    return state_.how == access::pipe || state_.how == access::socket;
}

std::size_t native_input::peek(std::span<char> into) noexcept {
    if (state_.how == access::socket) {
        return count_of(until_done(state_.fd, POLLIN, [&] {
            return ::recv(state_.fd, into.data(), into.size(), MSG_PEEK);
        }));
    }
    const ssize_t got = look_ahead::peek(state_.fd, state_.look_ahead, into);
    if (got >= 0) {
        return static_cast<std::size_t>(got);
    }
    // Not a pipe after all, or a system that refuses tee, or refuses it for
    // this pipe: the stream is read as its kind is, and such a pipe as it
    // comes. A pipe that cannot be read at all fails there too.
    look_ahead::close(state_.look_ahead);
    state_.how = access_to(state_.fd);
    return peeks() ? peek(into) : read(into);
}

std::ptrdiff_t native_input::take(std::span<char> into) noexcept {
    if (state_.how == access::socket) {
        const ssize_t got = until_done(state_.fd, 0, [&] {
            return ::recv(state_.fd, into.data(), into.size(), MSG_DONTWAIT);
        });
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return 0;
        }
        return got > 0 ? got : -1;
    }
    return look_ahead::take(state_.fd, state_.look_ahead, into);
}

void native_input::read_as_it_comes() noexcept {
    look_ahead::close(state_.look_ahead);
    state_.how = access::as_it_comes;
}

std::size_t native_input::read(std::span<char> into) noexcept {
    if (state_.how == access::messages) {
        return read_message(state_, into);
    }
    if (state_.how == access::as_it_comes) {
        into = as_it_comes_span(into, state_.read_so_far);
    }
    const std::size_t got = count_of(read_some(state_.fd, into));
    state_.read_so_far += got;
    return got;
}

void native_input::seek_back(std::size_t count) const noexcept {
    if (state_.how == access::file && count > 0) {
        ::lseek(state_.fd, -static_cast<off_t>(count), SEEK_CUR);
    }
}

void native_input::finish(std::string_view /*last*/, std::span<char> /*scratch*/) noexcept {
    // A message of which only a part was read is consumed whole, as a read
    // would have consumed it.
    if (state_.message_rest > 0) {
        consume_message(state_);
    }
}

void write_all(native_handle stream, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = until_done(
            stream, POLLOUT, [&] { return ::write(stream, bytes.data(), bytes.size()); });
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}
