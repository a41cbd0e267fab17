// Folder chains past the host's path limit.
#include "tests/support/deep_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Builds a chain of nested folders whose joined path text is too long to pass to one call, so each
// step works relative to an open descriptor. The constructor goes down one part at a time and
// keeps only the deepest folder's descriptor, which the file methods and enter() then use. The
// destructor empties that folder first, then removes the chain from the bottom up, because a
// folder can be removed only when it is empty.
int open_dir_at(int at, const std::string& name) {
    const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open folder " + name);
    }
    return fd;
}

// Removes what the folder on fd holds (files only: the chain's deepest folder).
void empty_folder(int fd) {
    // closedir also closes the descriptor it was given, so the listing runs on a duplicate and fd
    // stays open for unlinkat and the caller.
    DIR* dir = fdopendir(dup(fd));
    if (dir == nullptr) {
        return;
    }
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") {
            unlinkat(fd, name.c_str(), 0);
        }
    }
    closedir(dir);
}

} // namespace

DeepDir::DeepDir(const std::string& parent, size_t min_bytes, size_t part_bytes) : parent_(parent) {
    int at = open_dir_at(AT_FDCWD, parent);
    size_t bytes = 0;
    // Each part counts its name plus one separator. With min_bytes 4096 and part_bytes 200, twenty
    // parts give 4020, so a twenty-first is made and the loop ends at 4221, with names running
    // from 'a' to 'u'.
    for (char c = 'a'; bytes <= min_bytes; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) {
        const std::string part(part_bytes, c);
        if (mkdirat(at, part.c_str(), 0700) != 0) {
            close(at);
            throw std::runtime_error("cannot make a deep folder");
        }
        const int next = open_dir_at(at, part);
        close(at);
        at = next;
        parts_.push_back(part);
        bytes += part.size() + 1;
    }
    deepest_fd_ = at;
}

DeepDir::~DeepDir() {
    empty_folder(deepest_fd_);
    close(deepest_fd_);
    // From the bottom up: open the chain down to each parent, then remove its child.
    for (size_t depth = parts_.size(); depth > 0; --depth) {
        int at = open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Walks depth - 1 parts, stopping in the folder that holds the one to remove; at depth 1
        // it takes no step and stays in the parent. A failed open leaves at negative, which ends
        // the walk and skips this removal.
        for (size_t i = 0; at >= 0 && i + 1 < depth; ++i) {
            const int next = openat(at, parts_[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
        }
        if (at >= 0) {
            unlinkat(at, parts_[depth - 1].c_str(), AT_REMOVEDIR);
            close(at);
        }
    }
}

std::string DeepDir::relative() const {
    std::string text;
    for (const std::string& part : parts_) {
        text += text.empty() ? "" : "/";
        text += part;
    }
    return text;
}

void DeepDir::write_file(const std::string& name, const std::string& bytes) const {
    const int fd =
        openat(deepest_fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        close(fd) != 0) {
        throw std::runtime_error("cannot write " + name);
    }
}

long long DeepDir::file_size(const std::string& name) const {
    struct stat st {};
    return fstatat(deepest_fd_, name.c_str(), &st, 0) == 0 ? static_cast<long long>(st.st_size)
                                                           : -1;
}

void DeepDir::enter() const {
    if (fchdir(deepest_fd_) != 0) {
        throw std::runtime_error("cannot enter the deep folder");
    }
}

} // namespace testsupport
