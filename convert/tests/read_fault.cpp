// A library a fault test preloads into a converter: once a given number of bytes has been read
// from one file, every further read of it fails with EIO. It is set by the environment variable
// KIROS_READ_FAULT as "BYTES PATH" (/dev/stdin for standard input); the file is told by its
// device and inode, whatever descriptor reads it. Without the variable, reads go through.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using read_fn = ssize_t (*)(int, void*, size_t);

struct fault {
    bool on = false;
    dev_t dev = 0;
    ino_t ino = 0;
    size_t left = 0;
};

fault& armed() {
    static fault f = [] {
        fault set;
        const char* setting = std::getenv("KIROS_READ_FAULT");
        unsigned long bytes = 0;
        int path_at = 0;
        struct stat st {};
        if (setting != nullptr && std::sscanf(setting, "%lu %n", &bytes, &path_at) == 1 &&
            stat(setting + path_at, &st) == 0) {
            set = {true, st.st_dev, st.st_ino, bytes};
        }
        return set;
    }();
    return f;
}

bool is_armed_file(const fault& f, int fd) {
    struct stat st {};
    return f.on && fstat(fd, &st) == 0 && st.st_dev == f.dev && st.st_ino == f.ino;
}

} // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
    static const auto real = reinterpret_cast<read_fn>(dlsym(RTLD_NEXT, "read"));
    fault& f = armed();
    if (!is_armed_file(f, fd))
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
