// One file under two names: the same device and inode.
#include "host/same_file.h"

namespace host {

// Inode numbers are unique only within one device: inode 12 on devices 1 and 2 is two files.
bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Follows symbolic links in `path`; a failed lookup also gives false.
bool same_file(int fd, const char* path) {
    struct stat a {};
    struct stat b {};
    return fstat(fd, &a) == 0 && stat(path, &b) == 0 && same_inode(a, b);
}

bool same_file(int fd_a, int fd_b) {
    struct stat a {};
    struct stat b {};
    return fstat(fd_a, &a) == 0 && fstat(fd_b, &b) == 0 && same_inode(a, b);
}

// Two missing names compare as different, even when spelled alike.
bool same_file(const char* path_a, const char* path_b) {
    struct stat a {};
    struct stat b {};
    return stat(path_a, &a) == 0 && stat(path_b, &b) == 0 && same_inode(a, b);
}

// False too when `fd` cannot be examined.
bool is_regular(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace host
