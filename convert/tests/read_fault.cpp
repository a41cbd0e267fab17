// A library a fault test preloads into a converter: once a given number of bytes has been read
// from one descriptor, every further read of it fails with EIO. It is set by the environment
// variable KIROS_READ_FAULT as "FD BYTES"; without it, reads go through untouched.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using read_fn = ssize_t (*)(int, void*, size_t);

struct fault {
    int fd = -1;
    size_t left = 0;
};

fault& armed() {
    static fault f = [] {
        fault set;
        const char* spec = std::getenv("KIROS_READ_FAULT");
        unsigned long bytes = 0;
        if (spec != nullptr && std::sscanf(spec, "%d %lu", &set.fd, &bytes) == 2)
            set.left = bytes;
        else
            set.fd = -1;
        return set;
    }();
    return f;
}

} // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
    static const auto real = reinterpret_cast<read_fn>(dlsym(RTLD_NEXT, "read"));
    fault& f = armed();
    if (fd != f.fd)
        return real(fd, buf, count);
    if (f.left == 0) {
        errno = EIO;
        return -1;
    }
    ssize_t got = real(fd, buf, count < f.left ? count : f.left);
    if (got > 0)
        f.left -= static_cast<size_t>(got);
    return got;
}
