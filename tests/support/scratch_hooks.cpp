// A library that whole-program tests preload (LD_PRELOAD, its path in KIROS_SCRATCH_HOOKS) to
// put a program's replaced output on the ways that are hard to reach from outside:
//   KIROS_NO_TMPFILE=1     every open with O_TMPFILE fails with EOPNOTSUPP, as on a file system
//                          without unnamed files, so the scratch file gets a name;
//   KIROS_PAUSE_AT_RENAME=FIFO  the first rename of the run waits, before it is made, until a
//                          writer has opened the FIFO and closed it again: meanwhile the program
//                          holds its scratch file, whole and named, for the test to signal it.
// Without the variables every call goes through.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool no_tmpfile(int flags) {
    static const bool on = std::getenv("KIROS_NO_TMPFILE") != nullptr;
    return on && (flags & O_TMPFILE) == O_TMPFILE;
}

// The mode argument, which is there when the flags create a file.
mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

template <class Fn> Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void pause_before_rename() {
    static bool done = false;
    const char* fifo = std::getenv("KIROS_PAUSE_AT_RENAME");
    if (done || fifo == nullptr)
        return;
    done = true;
    const int fd = real<int (*)(const char*, int, ...)>("open")(fifo, O_RDONLY);
    if (fd < 0)
        return;
    char byte;
    while (read(fd, &byte, 1) > 0) {
    }
    close(fd);
}

using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);

int hooked_open(const char* name, const char* path, int flags, mode_t mode) {
    if (no_tmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real<open_fn>(name)(path, flags, mode);
}

int hooked_openat(const char* name, int dir, const char* path, int flags, mode_t mode) {
    if (no_tmpfile(flags)) {
        errno = EOPNOTSUPP;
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

int rename(const char* from, const char* to) {
    pause_before_rename();
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    pause_before_rename();
    return real<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir,
                                                                         to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    pause_before_rename();
    return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
        from_dir, from, to_dir, to, flags);
}

} // extern "C"
