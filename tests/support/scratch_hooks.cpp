// A library that whole-program tests preload (LD_PRELOAD, its path in KIROS_SCRATCH_HOOKS) to
// put a program's replaced output on the ways that are hard to reach from outside:
//   KIROS_NO_TMPFILE=1     every open with O_TMPFILE fails with EOPNOTSUPP, as on a file system
//                          without unnamed files, so the scratch file gets a name;
//   KIROS_PAUSE_AT_RENAME=FIFO  the first rename of the run waits, before it is made, until a
//                          writer has opened the FIFO and closed it again: meanwhile the program
//                          holds its scratch file, whole and named, for the test to signal it.
// Without the variables every call goes through.
#include "tests/support/open_hooks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using testhooks::real;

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

} // namespace

int testhooks::open_refusal(const char*, int flags) {
    static const bool on = std::getenv("KIROS_NO_TMPFILE") != nullptr;
    return on && (flags & O_TMPFILE) == O_TMPFILE ? EOPNOTSUPP : 0;
}

extern "C" {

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
