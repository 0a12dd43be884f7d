// SPDX-License-Identifier: MIT
// Loaded before the C library (LD_PRELOAD), makes the system misbehave in
// the ways that EXTREMES_FAULT names, separated by commas, as some systems
// and some parents do:
//
//   no_tee          tee is missing, as on some compatibility layers
//   busy_tee        tee says "nothing yet" for ever, though poll says there
//                   is input, as a filter of the system's calls can make it
//   idle_tee        tee copies nothing for ever: a filter's answer of 0,
//                   given without making the call
//   interrupted_tee tee says for ever that a signal interrupted it
//   no_splice       splice is refused (EPERM), as a filter of the system's
//                   calls can refuse it
//   busy_splice     splice says "nothing yet" for ever, though poll says
//                   there is input
//   interrupted_splice  splice says for ever that a signal interrupted it
//   no_poll         poll is refused (EPERM)
//   errno_left      every call that succeeds leaves errno at EINTR, as POSIX
//                   allows of a call that succeeds
//   no_peek_offset  sockets have no peek offset (SO_PEEK_OFF), as TCP's and
//                   UDP's had none before Linux 6.10
//   interrupted     a timer's signal, whose handler asks for no restart,
//                   interrupts every call that waits, every few milliseconds
//   one_byte        read, recv, tee and splice hand over one byte at a time,
//                   and write takes one at a time
//   short_take      the takes (splice, and recv that does not peek) hand
//                   over one byte at a time, the looks all there is
//   take_ends       what was peeked cannot be taken: splice and recv that
//                   does not peek say the stream is at its end, as a filter's
//                   answer of 0, given without making the call, says it
//   take_fails      the same, with an I/O error, which reading standard
//                   input meets too
//   stolen          another reader takes what was peeked before it is taken
//                   (before the first splice, refused or not, or recv);
//                   of a message peeked at in parts, it takes the message
//                   when the program next asks for the socket's peek offset
//   stolen_at_read  the same, just before the first read of standard input:
//                   where splice is refused, between the look that finds
//                   what was peeked still there and the read of it
//   taken_at_consume  of a message read whole in parts, another reader takes
//                   it just before the program consumes it
//   overtaken       before the first take (splice, refused or not, or recv),
//                   another reader takes the first
//                   character that was peeked, and the writer writes more:
//                   the take finds the stream shifted by one character
//   emptied         another reader empties the pipe as the program looks
//                   into it: the first tee finds nothing, and so does the
//                   first tee that does not wait
//   emptied_once    the same, for the first tee alone
//   emptied_later   the same as emptied, once a tee has copied input: the
//                   next tee that waits finds nothing, and so does the next
//                   that does not
//   late_writer     the first tee that does not wait waits for input first,
//                   as where a FIFO's writer opens it and writes just after
//                   the program has looked and found it empty
//   counted         the calls that read, peek, take or poll on standard input
//                   are counted, and the process is stopped at the 1,000th:
//                   a loop that does not wait is caught by what it does, not
//                   by the time that it takes
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum class fault : unsigned {
    no_tee,
    busy_tee,
    idle_tee,
    interrupted_tee,
    no_splice,
    busy_splice,
    interrupted_splice,
    no_poll,
    errno_left,
    no_peek_offset,
    interrupted,
    one_byte,
    short_take,
    take_ends,
    take_fails,
    stolen,
    stolen_at_read,
    taken_at_consume,
    overtaken,
    emptied,
    emptied_once,
    emptied_later,
    late_writer,
    counted,
};

constexpr struct {
    std::string_view name;
    fault kind;
} known_faults[] = {
    {"no_tee", fault::no_tee},
    {"busy_tee", fault::busy_tee},
    {"idle_tee", fault::idle_tee},
    {"interrupted_tee", fault::interrupted_tee},
    {"no_splice", fault::no_splice},
    {"busy_splice", fault::busy_splice},
    {"interrupted_splice", fault::interrupted_splice},
    {"no_poll", fault::no_poll},
    {"errno_left", fault::errno_left},
    {"no_peek_offset", fault::no_peek_offset},
    {"interrupted", fault::interrupted},
    {"one_byte", fault::one_byte},
    {"short_take", fault::short_take},
    {"take_ends", fault::take_ends},
    {"take_fails", fault::take_fails},
    {"stolen", fault::stolen},
    {"stolen_at_read", fault::stolen_at_read},
    {"taken_at_consume", fault::taken_at_consume},
    {"overtaken", fault::overtaken},
    {"emptied", fault::emptied},
    {"emptied_once", fault::emptied_once},
    {"emptied_later", fault::emptied_later},
    {"late_writer", fault::late_writer},
    {"counted", fault::counted},
};

// The faults named, one bit each.
unsigned chosen() noexcept {
    const char* names = std::getenv("EXTREMES_FAULT");
    unsigned faults = 0;
    for (std::string_view rest = names != nullptr ? names : ""; !rest.empty();) {
        const std::string_view name = rest.substr(0, rest.find(','));
        rest.remove_prefix(std::min(rest.size(), name.size() + 1));
        bool known = false;
        for (const auto& known_fault : known_faults) {
            if (known_fault.name == name) {
                faults |= 1U << static_cast<unsigned>(known_fault.kind);
                known = true;
            }
        }
        if (!known) {
            std::abort();  // a fault that this fixture does not know
        }
    }
    return faults;
}

// Asked for on first use: the timer starts before the C++ globals are set.
bool active(fault kind) noexcept {
    static const unsigned faults = chosen();
    return (faults & (1U << static_cast<unsigned>(kind))) != 0;
}

template <class Function>
Function* next(const char* name) noexcept {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

std::size_t limited(std::size_t size) noexcept {
    return active(fault::one_byte) && size > 1 ? 1 : size;
}

// The size that a take is handed over in.
std::size_t taken_in(std::size_t size) noexcept {
    return active(fault::short_take) && size > 1 ? 1 : limited(size);
}

// What a call that succeeded with `result` returns: errno may be anything.
template <class Result>
Result succeeded(Result result) noexcept {
    if (result >= 0 && active(fault::errno_left)) {
        errno = EINTR;
    }
    return result;
}

// A call refused with `error`.
ssize_t refused(int error) noexcept {
    errno = error;
    return -1;
}

bool take_fault() noexcept { return active(fault::take_ends) || active(fault::take_fails); }

// What a failed take returns: the end, or an I/O error.
ssize_t failed_take() noexcept {
    if (active(fault::take_fails)) {
        return refused(EIO);
    }
    return 0;
}

ssize_t real_read(int fd, void* into, std::size_t size) noexcept {
    return next<ssize_t(int, void*, std::size_t)>("read")(fd, into, size);
}

int real_poll(pollfd* fds, nfds_t count, int timeout) noexcept {
    return next<int(pollfd*, nfds_t, int)>("poll")(fds, count, timeout);
}

// What was peeked, `size` characters, is gone, taken by another reader. A
// take of nothing is that of a message: the message goes, whole, as any
// read of a part of it takes it.
void steal(int fd, std::size_t size) noexcept {
    char taken[4096];
    if (size == 0) {
        real_read(fd, taken, sizeof taken);
        return;
    }
    while (size > 0) {
        const ssize_t got = real_read(fd, taken, std::min(size, sizeof taken));
        if (got <= 0) {
            return;
        }
        size -= static_cast<std::size_t>(got);
    }
}

// Before the first take.
void steal_once(int fd, std::size_t size) noexcept {
    static bool stolen = false;
    if (active(fault::stolen) && !stolen) {
        steal(fd, size);
        stolen = true;
    }
}

// Before the first take of `size` characters: another reader takes one, and
// the writer writes more, so that the stream holds `size` again (or the
// writer has gone).
void overtake_once(int fd, std::size_t size) noexcept {
    static bool overtaken = false;
    if (!active(fault::overtaken) || overtaken) {
        return;
    }
    overtaken = true;
    char taken = 0;
    real_read(fd, &taken, 1);
    for (;;) {
        int held = 0;
        pollfd hung_up{fd, POLLIN, 0};
        if (ioctl(fd, FIONREAD, &held) != 0 || static_cast<std::size_t>(held) >= size ||
            (real_poll(&hung_up, 1, 0) > 0 && (hung_up.revents & POLLHUP) != 0)) {
            return;
        }
        usleep(1000);
    }
}

// Of another reader that empties the pipe as the program looks into it:
// whether a tee has copied input yet, whether the pipe has been emptied, and
// whether the next tee that does not wait finds it emptied too.
struct emptying {
    bool copied = false;
    bool done = false;
    bool at_once_next = false;
};

emptying& emptying_state() noexcept {
    static emptying state;
    return state;
}

// Whether the tee about to be made finds the pipe emptied; `at_once` where
// it does not wait.
bool emptied(bool at_once) noexcept {
    emptying& state = emptying_state();
    if (!active(fault::emptied) && !active(fault::emptied_once) && !active(fault::emptied_later)) {
        return false;
    }
    if (at_once) {
        return std::exchange(state.at_once_next, false);
    }
    if (state.done || (active(fault::emptied_later) && !state.copied)) {
        return false;
    }
    state.done = true;
    state.at_once_next = !active(fault::emptied_once);
    return true;
}

// One more call on standard input.
void count(int fd) noexcept {
    static int calls = 0;
    if (active(fault::counted) && fd == STDIN_FILENO && ++calls == 1000) {
        std::abort();
    }
}

void ignore(int /*signal*/) noexcept {}

[[gnu::constructor]] void start_timer() noexcept {
    if (!active(fault::interrupted)) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = ignore;  // and no SA_RESTART
    sigaction(SIGALRM, &action, nullptr);
    const itimerval every{{0, 2000}, {0, 2000}};
    setitimer(ITIMER_REAL, &every, nullptr);
}

}  // namespace

extern "C" {

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t read(int fd, void* into, std::size_t size) {
    count(fd);
    if (active(fault::take_fails) && fd == STDIN_FILENO) {
        return refused(EIO);
    }
    static bool stolen = false;
    if (active(fault::stolen_at_read) && fd == STDIN_FILENO && !stolen) {
        steal(fd, size);
        stolen = true;
    }
    return succeeded(real_read(fd, into, limited(size)));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t recv(int fd, void* into, std::size_t size, int flags) {
    count(fd);
    const bool take = (flags & MSG_PEEK) == 0;
    if (take_fault() && take) {
        return failed_take();
    }
    if (take) {
        steal_once(fd, size);
        overtake_once(fd, size);
        static bool taken = false;
        if (active(fault::taken_at_consume) && size == 0 && !taken) {
            steal(fd, 0);
            taken = true;
        }
    }
    return succeeded(next<ssize_t(int, void*, std::size_t, int)>("recv")(
        fd, into, take ? taken_in(size) : limited(size), flags));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t tee(int from, int to, std::size_t size, unsigned flags) {
    count(from);
    if (active(fault::no_tee)) {
        return refused(ENOSYS);
    }
    if (active(fault::busy_tee)) {
        return refused(EAGAIN);
    }
    if (active(fault::interrupted_tee)) {
        return refused(EINTR);
    }
    if (active(fault::idle_tee)) {
        return 0;
    }
    const bool at_once = (flags & SPLICE_F_NONBLOCK) != 0;
    if (emptied(at_once)) {
        return 0;
    }
    static bool written = false;
    if (active(fault::late_writer) && at_once && !written) {
        written = true;
        pollfd input{from, POLLIN, 0};
        real_poll(&input, 1, -1);
    }
    const ssize_t got =
        next<ssize_t(int, int, std::size_t, unsigned)>("tee")(from, to, limited(size), flags);
    if (got > 0 && !at_once) {
        emptying_state().copied = true;
    }
    return succeeded(got);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t splice(int from, loff_t* from_offset, int to, loff_t* to_offset, std::size_t size,
               unsigned flags) {
    count(from);
    if (take_fault()) {
        return failed_take();
    }
    steal_once(from, size);
    overtake_once(from, size);
    if (active(fault::no_splice)) {
        return refused(EPERM);
    }
    if (active(fault::busy_splice)) {
        return refused(EAGAIN);
    }
    if (active(fault::interrupted_splice)) {
        return refused(EINTR);
    }
    return succeeded(next<ssize_t(int, loff_t*, int, loff_t*, std::size_t, unsigned)>("splice")(
        from, from_offset, to, to_offset, taken_in(size), flags));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int poll(pollfd* fds, nfds_t count_of_fds, int timeout) {
    for (nfds_t i = 0; i < count_of_fds; ++i) {
        count(fds[i].fd);
    }
    if (active(fault::no_poll)) {
        errno = EPERM;
        return -1;
    }
    return succeeded(real_poll(fds, count_of_fds, timeout));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int getsockopt(int fd, int level, int name, void* value, socklen_t* size) {
    if (active(fault::no_peek_offset) && level == SOL_SOCKET && name == SO_PEEK_OFF) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const auto real = next<int(int, int, int, void*, socklen_t*)>("getsockopt");
    const int result = real(fd, level, name, value, size);
    if (result != 0 || level != SOL_SOCKET || name != SO_PEEK_OFF ||
        *static_cast<int*>(value) <= 0) {
        return result;
    }
    steal_once(fd, 0);
    return real(fd, level, name, value, size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int setsockopt(int fd, int level, int name, const void* value, socklen_t size) {
    if (active(fault::no_peek_offset) && level == SOL_SOCKET && name == SO_PEEK_OFF) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next<int(int, int, int, const void*, socklen_t)>("setsockopt")(fd, level, name, value,
                                                                          size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t write(int fd, const void* bytes, std::size_t size) {
    return succeeded(
        next<ssize_t(int, const void*, std::size_t)>("write")(fd, bytes, limited(size)));
}

}  // extern "C"
