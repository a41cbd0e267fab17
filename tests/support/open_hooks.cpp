// The open calls of a preloaded test library: one the library refuses fails with its errno,
// any other goes on to the C library's call (open_hooks.h).
#include "tests/support/open_hooks.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>

namespace {

using testhooks::open_refusal;
using testhooks::real;

// The mode argument, which is there when the flags create a file.
mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);

int hooked_open(const char* name, const char* path, int flags, mode_t mode) {
    if (const int error = open_refusal(path, flags)) {
        errno = error;
        return -1;
    }
    return real<open_fn>(name)(path, flags, mode);
}

int hooked_openat(const char* name, int dir, const char* path, int flags, mode_t mode) {
    if (const int error = open_refusal(path, flags)) {
        errno = error;
        return -1;
    }
    return real<openat_fn>(name)(dir, path, flags, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return hooked_open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return hooked_open("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return hooked_openat("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return hooked_openat("openat64", dir, path, flags, mode);
}

} // extern "C"
