// Whether two names or descriptors are one file, however it is spelled: "./a", "dir/../a", a
// hard link or a symbolic link to it. Programs use it so that no output overwrites its input.
#pragma once

#include <sys/stat.h>

namespace host {

// Whether two looks at files saw one file: the same device and inode.
bool same_inode(const struct stat& a, const struct stat& b);

// Whether `path` names the file open on `fd` (symbolic links followed). False when either
// cannot be looked up, for instance when nothing is at `path` yet.
bool same_file(int fd, const char* path);
// Whether two open descriptors are one file.
bool same_file(int fd_a, int fd_b);
// Whether two names name one existing file.
bool same_file(const char* path_a, const char* path_b);
// Whether `fd` is open on a regular file.
bool is_regular(int fd);

} // namespace host
