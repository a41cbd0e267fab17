// An open host descriptor owned by one scope, and what walking host folders through them needs.
// The machine reaches host folders one part at a time through descriptors (openat, fstatat,
// unlinkat ...), so that a folder is reached at any depth, even below a path text longer than
// the host's limit for one.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>

namespace dos {

class HostFd {
  public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    ~HostFd() { reset(); }
    HostFd(HostFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HostFd& operator=(HostFd&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up to a new owner (fdopendir).
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// How a folder is opened to be walked through (no read permission needed, links followed).
constexpr int host_dir_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// How an entry is opened to be looked at: whatever it is, without following a link or opening
// a device, so that every fact of it comes from this one descriptor.
constexpr int host_entry_flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// Links followed in one path before it is given up, as the host's own limit.
constexpr int max_link_hops = 40;

// What the symbolic link `name` in the folder on dir_fd holds; "" when it holds nothing or
// cannot be read. With an empty name, the link open on dir_fd itself (host_entry_flags).
inline std::string read_link(int dir_fd, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlinkat(dir_fd, name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
        return {};
    }
    target.resize(static_cast<size_t>(n));
    return target;
}

} // namespace dos
