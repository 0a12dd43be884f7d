// SPDX-License-Identifier: MIT
// Loaded before the C library (LD_PRELOAD), makes the program run as on a
// system that has no tee, such as some compatibility layers.
#include <cerrno>
#include <cstddef>

#include <sys/types.h>

extern "C" ssize_t tee(int /*from*/, int /*to*/, std::size_t /*size*/, unsigned /*flags*/) {
    errno = ENOSYS;
    return -1;
}
