// Session files on disk: private folder, 0600 files, the holder's hold and the call lock.
#include "kiros/session_file.h"

#include "kiros/session.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kiros {

namespace {

constexpr const char* session_prefix = "session-";
constexpr const char* last_name = "last";
constexpr const char* fresh_prefix = "new-";

std::string parent_of(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

bool is_session_name(const std::string& name) {
    return name.rfind(session_prefix, 0) == 0 && name.size() > std::strlen(session_prefix) &&
           name.find('/') == std::string::npos && name.find('.') == std::string::npos;
}

bool write_all(int fd, const void* data, std::size_t size, off_t offset) {
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = pwrite(fd, p, size, offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        size -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

// Writes bytes of the record with one pwrite. The kernel copies a write into the file a page at
// a time, and a signal that kills the process can end it between two pages, leaving the record
// torn; a write within one page is whole or not at all. So a write that crosses a page holds
// off every signal that can be held off until it is done (SIGKILL cannot be).
bool write_record_bytes(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    const off_t page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    const bool crosses = offset / page != (offset + static_cast<off_t>(size) - 1) / page;
    sigset_t all, old;
    sigfillset(&all);
    if (crosses)
        pthread_sigmask(SIG_BLOCK, &all, &old);
    const bool ok = write_all(fd, data, size, offset);
    if (crosses)
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

// A file of this user's alone: regular, mode 0600, no second name (none at all once deleted).
bool private_file(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0600 &&
           st.st_nlink <= 1;
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The two lock ranges: the record's bytes for calls, the byte after them for the hold.
constexpr off_t record_size = static_cast<off_t>(sizeof(SessionRecord));

struct flock lock_range(short type, off_t start, off_t length) {
    struct flock lk {};
    lk.l_type = type;
    lk.l_whence = SEEK_SET;
    lk.l_start = start;
    lk.l_len = length;
    lk.l_pid = 0; // required for OFD locks
    return lk;
}

// F_OFD_GETLK writes its answer into lk.
bool set_lock(int fd, int command, struct flock& lk) {
    while (fcntl(fd, command, &lk) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool take_hold(int fd) {
    struct flock lk = lock_range(F_WRLCK, record_size, 1);
    return set_lock(fd, F_OFD_SETLK, lk);
}

// The state, read under a shared CallLock, of a file already found private.
std::optional<State> read_private_session(const SessionFile& file) {
    CallLock lock(file, LockKind::shared);
    std::optional<SessionBytes> bytes = lock.held() ? read_record(file) : std::nullopt;
    return bytes ? load_session(*bytes, geteuid()) : std::nullopt;
}

} // namespace

SessionFile::SessionFile(SessionFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SessionFile& SessionFile::operator=(SessionFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

SessionFile::~SessionFile() {
    if (fd_ >= 0)
        close(fd_);
}

std::string session_folder(const char* dir_env, const char* xdg_env, uid_t uid) {
    if (dir_env != nullptr && *dir_env != '\0')
        return dir_env;
    if (xdg_env != nullptr && *xdg_env == '/')
        return std::string(xdg_env) + "/kiros";
    return "/tmp/kiros-" + std::to_string(uid);
}

bool is_private_folder(const std::string& dir, uid_t uid) {
    struct stat st;
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 077) == 0;
}

bool prepare_folder(const std::string& dir, std::string& error) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create the session folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (!is_private_folder(dir, geteuid())) {
        error = "the session folder " + dir +
                " is not private (it must be a directory of yours with mode 0700)";
        return false;
    }
    return true;
}

std::optional<SessionFile> create_session(const std::string& dir, std::string& error) {
    // The file is made, held and filled under a name no one looks for, then given its
    // session name: a session is never seen unheld or half written.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string fresh = dir + "/" + fresh_prefix + "XXXXXX";
        // mkostemp creates the file 0600 and exclusively.
        int fd = mkostemp(fresh.data(), O_CLOEXEC);
        if (fd < 0) {
            error = "cannot create a session in " + dir + ": " + std::strerror(errno);
            return std::nullopt;
        }
        std::string name = dir + "/" + session_prefix + fresh.substr(fresh.size() - 6);
        SessionFile file(fd, name);
        SessionBytes bytes = store_session(State{}, geteuid());
        bool made =
            fchmod(fd, 0600) == 0 && take_hold(fd) && write_all(fd, bytes.data(), bytes.size(), 0);
        bool named = made && link(fresh.c_str(), name.c_str()) == 0;
        int failure = errno;
        unlink(fresh.c_str());
        if (named)
            return file;
        if (!made || failure != EEXIST) {
            error = "cannot write a session in " + dir + ": " + std::strerror(failure);
            return std::nullopt;
        }
        // The name is taken (by a session of long ago): try another.
    }
    error = "cannot find a free session name in " + dir;
    return std::nullopt;
}

Reach open_session(const std::string& path, bool need_held, SessionFile& out) {
    // Only a regular file is opened: opening a FIFO or a device could block or act on it.
    struct stat named;
    if (lstat(path.c_str(), &named) != 0)
        return Reach::missing;
    if (!S_ISREG(named.st_mode))
        return Reach::not_private;
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? Reach::missing : Reach::not_private;
    SessionFile file(fd, path);
    struct stat st;
    if (fstat(fd, &st) != 0 || !same_inode(st, named) || st.st_nlink != 1 || !private_file(st) ||
        !is_private_folder(parent_of(path), geteuid()))
        return Reach::not_private;
    if (!read_private_session(file))
        return Reach::damaged;
    if (need_held && !is_held(file))
        return Reach::stale;
    out = std::move(file);
    return Reach::ok;
}

bool is_held(const SessionFile& file) {
    // Reports the hold of any other open file; this one's own does not count.
    struct flock lk = lock_range(F_WRLCK, record_size, 1);
    return set_lock(file.fd(), F_OFD_GETLK, lk) && lk.l_type != F_UNLCK;
}

CallLock::CallLock(const SessionFile& file, LockKind kind) : fd_(file.fd()) {
    struct flock lk = lock_range(kind == LockKind::exclusive ? F_WRLCK : F_RDLCK, 0, record_size);
    held_ = set_lock(fd_, F_OFD_SETLKW, lk);
}

CallLock::~CallLock() {
    struct flock lk = lock_range(F_UNLCK, 0, record_size);
    if (held_)
        set_lock(fd_, F_OFD_SETLK, lk);
}

std::optional<SessionBytes> read_record(const SessionFile& file) {
    // One byte more than a record is asked for: a file grown or cut short shows in the count.
    std::array<std::uint8_t, sizeof(SessionRecord) + 1> buf;
    ssize_t got;
    do
        got = pread(file.fd(), buf.data(), buf.size(), 0);
    while (got < 0 && errno == EINTR);
    if (got != record_size)
        return std::nullopt;
    SessionBytes bytes;
    std::memcpy(bytes.data(), buf.data(), bytes.size());
    return bytes;
}

bool write_changes(const SessionFile& file, const SessionBytes& before, const SessionBytes& now) {
    // Equal blocks are skipped a block at a time from both ends, then byte by byte.
    constexpr std::size_t block = 64;
    std::size_t first = 0, end = now.size();
    while (first + block <= end && std::memcmp(&before[first], &now[first], block) == 0)
        first += block;
    while (first < end && before[first] == now[first])
        ++first;
    while (end >= first + block && std::memcmp(&before[end - block], &now[end - block], block) == 0)
        end -= block;
    while (end > first && before[end - 1] == now[end - 1])
        --end;
    return first == end || write_record_bytes(file.fd(), now.data() + first, end - first,
                                              static_cast<off_t>(first));
}

std::optional<State> read_session(const SessionFile& file) {
    struct stat st;
    if (fstat(file.fd(), &st) != 0 || !private_file(st))
        return std::nullopt;
    return read_private_session(file);
}

bool write_session(const SessionFile& file, const State& state) {
    CallLock lock(file, LockKind::exclusive);
    SessionBytes bytes = store_session(state, geteuid());
    return lock.held() && write_record_bytes(file.fd(), bytes.data(), bytes.size(), 0);
}

bool delete_session(const SessionFile& file, std::string& error) {
    CallLock lock(file, LockKind::exclusive);
    struct stat named, st;
    if (lstat(file.path().c_str(), &named) != 0 || fstat(file.fd(), &st) != 0 ||
        !same_inode(named, st)) {
        error = "the session " + file.path() + " was replaced meanwhile; it is not deleted";
        return false;
    }
    if (unlink(file.path().c_str()) != 0) {
        error = "cannot delete " + file.path() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool set_last_session(const std::string& dir, const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::string tmp = dir + "/" + last_name + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, name.data(), name.size(), 0);
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), last_session_file(dir).c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string last_session_file(const std::string& dir) {
    return dir + "/" + last_name;
}

std::optional<std::string> last_session(const std::string& dir) {
    int fd = open(last_session_file(dir).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buf[64];
    ssize_t got = read(fd, buf, sizeof buf);
    close(fd);
    if (got <= 0)
        return std::nullopt;
    std::string name(buf, static_cast<std::size_t>(got));
    if (!is_session_name(name))
        return std::nullopt;
    return dir + "/" + name;
}

void remove_finished_sessions(const std::string& dir, const std::string& keep) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    std::string keep_name = std::filesystem::path(keep).filename().string();
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!is_session_name(name) || name == keep_name)
            continue;
        SessionFile file;
        std::string error;
        if (open_session(dir + "/" + name, false, file) == Reach::ok && !is_held(file))
            delete_session(file, error);
    }
    closedir(d);
}

} // namespace kiros
