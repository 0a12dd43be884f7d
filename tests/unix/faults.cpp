// SPDX-License-Identifier: MIT
// Loaded before the C library (LD_PRELOAD), makes the system misbehave in
// the way that EXTREMES_FAULT names, as some systems and some parents do:
//
//   no_tee       tee is missing, as on some compatibility layers
//   interrupted  a timer's signal, whose handler asks for no restart,
//                interrupts every call that waits, every few milliseconds
//   one_byte     read, recv, tee and splice hand over one byte at a time,
//                and write takes one at a time
//   take_ends    what was peeked cannot be taken: the stream is at its end
//   take_fails   the same, with an I/O error
//   stolen       another reader takes what was peeked before it is taken;
//                of a message peeked at in parts, it takes the message when
//                the program next asks for the socket's peek offset
//   emptied      another reader empties the pipe between tee's wait and its
//                copy, so that the first tee finds nothing, once
//   counted      the calls that read, peek or take on standard input are
//                counted, and the process is stopped at the 1,000th: a loop
//                that does not wait is caught by what it does, not by the
//                time that it takes
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum class fault {
    none,
    no_tee,
    interrupted,
    one_byte,
    take_ends,
    take_fails,
    stolen,
    emptied,
    counted
};

fault chosen() noexcept {
    const char* name = std::getenv("EXTREMES_FAULT");
    if (name == nullptr) {
        return fault::none;
    }
    const struct {
        const char* name;
        fault kind;
    } faults[] = {
        {"no_tee", fault::no_tee},         {"interrupted", fault::interrupted},
        {"one_byte", fault::one_byte},     {"take_ends", fault::take_ends},
        {"take_fails", fault::take_fails}, {"stolen", fault::stolen},
        {"emptied", fault::emptied},       {"counted", fault::counted},
    };
    for (const auto& known : faults) {
        if (std::strcmp(name, known.name) == 0) {
            return known.kind;
        }
    }
    std::abort();  // a fault that this fixture does not know
}

// Asked for on first use: the timer starts before the C++ globals are set.
fault active() noexcept {
    static const fault kind = chosen();
    return kind;
}

template <class Function>
Function* next(const char* name) noexcept {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

std::size_t limited(std::size_t size) noexcept {
    return active() == fault::one_byte && size > 1 ? 1 : size;
}

bool take_fault() noexcept { return active() == fault::take_ends || active() == fault::take_fails; }

// What a failed take returns: the end, or an I/O error.
ssize_t failed_take() noexcept {
    if (active() == fault::take_fails) {
        errno = EIO;
        return -1;
    }
    return 0;
}

// Before the first take: what was peeked is gone, taken by another reader.
// A take of nothing is that of a message: the message goes.
void steal_once(int fd, std::size_t size) noexcept {
    static bool stolen = false;
    if (active() != fault::stolen || stolen) {
        return;
    }
    static char taken[65536];
    next<ssize_t(int, void*, std::size_t)>("read")(
        fd, taken, size > 0 && size < sizeof taken ? size : sizeof taken);
    stolen = true;
}

// One more call on standard input.
void count(int fd) noexcept {
    static int calls = 0;
    if (active() == fault::counted && fd == STDIN_FILENO && ++calls == 1000) {
        std::abort();
    }
}

void ignore(int /*signal*/) noexcept {}

[[gnu::constructor]] void start_timer() noexcept {
    if (active() != fault::interrupted) {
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
    return next<ssize_t(int, void*, std::size_t)>("read")(fd, into, limited(size));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t recv(int fd, void* into, std::size_t size, int flags) {
    count(fd);
    if (take_fault() && (flags & MSG_PEEK) == 0) {
        return failed_take();
    }
    if ((flags & MSG_PEEK) == 0) {
        steal_once(fd, size);
    }
    return next<ssize_t(int, void*, std::size_t, int)>("recv")(fd, into, limited(size), flags);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t tee(int from, int to, std::size_t size, unsigned flags) {
    count(from);
    if (active() == fault::no_tee) {
        errno = ENOSYS;
        return -1;
    }
    static bool emptied = false;
    if (active() == fault::emptied && !emptied) {
        emptied = true;
        return 0;
    }
    return next<ssize_t(int, int, std::size_t, unsigned)>("tee")(from, to, limited(size), flags);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t splice(int from, loff_t* from_offset, int to, loff_t* to_offset, std::size_t size,
               unsigned flags) {
    count(from);
    if (take_fault()) {
        return failed_take();
    }
    steal_once(from, size);
    return next<ssize_t(int, loff_t*, int, loff_t*, std::size_t, unsigned)>("splice")(
        from, from_offset, to, to_offset, limited(size), flags);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int getsockopt(int fd, int level, int name, void* value, socklen_t* size) {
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
ssize_t write(int fd, const void* bytes, std::size_t size) {
    return next<ssize_t(int, const void*, std::size_t)>("write")(fd, bytes, limited(size));
}

}  // extern "C"
