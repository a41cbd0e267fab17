// Session files on disk: the private folder held by descriptor, 0600 files, the holder's hold
// and the call lock.
#include "kiros/session_file.h"

#include "kiros/session.h"

#include "host/fresh_name.h"
#include "host/same_file.h"
#include "host/scratch_signals.h"
#include "host/write_all.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kiros {

namespace {

constexpr const char* session_prefix = "session-";
constexpr const char* last_name = "last";
constexpr const char* fresh_prefix = "new-";
constexpr const char* note_prefix = "last.";

bool is_session_name(const std::string& name) {
    return name.rfind(session_prefix, 0) == 0 && name.size() > std::strlen(session_prefix) &&
           name.find('/') == std::string::npos && name.find('.') == std::string::npos;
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
    const bool ok = host::write_all_at(fd, std::span(data, size), offset);
    if (crosses)
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

// A file of this user's alone: regular, mode 0600.
bool private_file(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0600;
}

// A session file: private, with no second name (none at all once deleted).
bool private_session(const struct stat& st) {
    return private_file(st) && st.st_nlink <= 1;
}

bool private_folder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Opens the file `name` of the folder: never through a link, never waiting (a FIFO would block
// an open, a device could act on one, so nothing but a regular file is opened at all), and only
// a regular 0600 file of this user's is kept. -1 otherwise, with why.
int open_private_file(int folder_fd, const std::string& name, int flags, Reach& why) {
    why = Reach::missing;
    if (name.empty() || name.find('/') != std::string::npos)
        return -1;
    struct stat named;
    if (fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    why = Reach::not_private;
    if (!S_ISREG(named.st_mode))
        return -1;
    int fd =
        openat(folder_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            why = Reach::missing;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !host::same_inode(st, named) || !private_file(st)) {
        close(fd);
        return -1;
    }
    why = Reach::ok;
    return fd;
}

int dup_folder(const SessionFolder& folder) {
    return fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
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

// dir without trailing slashes, cut into the folder it is in and its last part.
std::pair<std::string, std::string> split_path(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos)
        return {".", dir};
    if (dir == "/")
        return {"/", "."};
    return {slash == 0 ? "/" : dir.substr(0, slash), dir.substr(slash + 1)};
}

std::string not_private_text(const std::string& dir) {
    return "the session folder " + dir +
           " is not private (it must be a directory of yours with mode 0700)";
}

} // namespace

SessionFolder::SessionFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

SessionFolder::SessionFolder(SessionFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SessionFolder& SessionFolder::operator=(SessionFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

SessionFolder::~SessionFolder() {
    if (fd_ >= 0)
        close(fd_);
}

SessionFile::SessionFile(int fd, int folder_fd, std::string name, std::string path)
    : fd_(fd), folder_fd_(folder_fd), name_(std::move(name)), path_(std::move(path)) {}

SessionFile::SessionFile(SessionFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_fd_(std::exchange(other.folder_fd_, -1)),
      name_(std::move(other.name_)), path_(std::move(other.path_)) {}

SessionFile& SessionFile::operator=(SessionFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        if (folder_fd_ >= 0)
            close(folder_fd_);
        fd_ = std::exchange(other.fd_, -1);
        folder_fd_ = std::exchange(other.folder_fd_, -1);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
    }
    return *this;
}

SessionFile::~SessionFile() {
    if (fd_ >= 0)
        close(fd_);
    if (folder_fd_ >= 0)
        close(folder_fd_);
}

std::string session_folder(const char* dir_env, const char* xdg_env, uid_t uid) {
    if (dir_env != nullptr && *dir_env != '\0')
        return dir_env;
    if (xdg_env != nullptr && *xdg_env == '/')
        return std::string(xdg_env) + "/kiros";
    return "/tmp/kiros-" + std::to_string(uid);
}

FolderReach open_folder(const std::string& dir, bool create, SessionFolder& out,
                        std::string& error) {
    const auto [parent, name] = split_path(dir);
    // The parents are taken as the path names them; the folder itself is reached from its
    // parent's descriptor once, made there when asked, and never through a link.
    int parent_fd = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) {
        int failure = errno;
        if (create)
            error = "cannot create the session folder " + dir + ": " + std::strerror(failure);
        else
            error = "cannot open the session folder " + dir + ": " + std::strerror(failure);
        return failure == ENOENT ? FolderReach::missing : FolderReach::refused;
    }
    if (create && mkdirat(parent_fd, name.c_str(), 0700) != 0 && errno != EEXIST) {
        int failure = errno;
        close(parent_fd);
        error = "cannot create the session folder " + dir + ": " + std::strerror(failure);
        return failure == ENOENT ? FolderReach::missing : FolderReach::refused;
    }
    int fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int failure = errno;
    close(parent_fd);
    if (fd < 0) {
        if (failure == ENOENT) {
            error = (create ? "cannot create the session folder " : "there is no session folder ") +
                    dir + (create ? std::string(": ") + std::strerror(failure) : std::string());
            return FolderReach::missing;
        }
        // A link, a file that is no folder, or a folder this user may not read.
        if (failure == ELOOP || failure == ENOTDIR || failure == EACCES || failure == EPERM)
            error = not_private_text(dir);
        else
            error = "cannot open the session folder " + dir + ": " + std::strerror(failure);
        return FolderReach::refused;
    }
    SessionFolder folder(fd, dir);
    struct stat st;
    if (fstat(fd, &st) != 0 || !private_folder(st)) {
        error = not_private_text(dir);
        return FolderReach::refused;
    }
    out = std::move(folder);
    return FolderReach::ok;
}

bool prepare_folder(const std::string& dir, std::string& error) {
    SessionFolder folder;
    return open_folder(dir, true, folder, error) == FolderReach::ok;
}

std::optional<SessionFile> create_session(const SessionFolder& folder, std::string& error) {
    const std::string& dir = folder.path();
    // The file is made, held and filled under a name no one looks for, then given its
    // session name: a session is never seen unheld or half written.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // No signal ends the program while the file has its passing name.
        const host::ScratchSignalsBlocked blocked;
        const std::string suffix = host::fresh_tail();
        const std::string fresh = fresh_prefix + suffix;
        int fd = openat(folder.fd(), fresh.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        int folder_fd = fd < 0 ? -1 : dup_folder(folder);
        if (fd < 0 || folder_fd < 0) {
            error = "cannot create a session in " + dir + ": " + std::strerror(errno);
            if (fd >= 0) {
                close(fd);
                unlinkat(folder.fd(), fresh.c_str(), 0);
            }
            return std::nullopt;
        }
        const std::string name = session_prefix + suffix;
        SessionFile file(fd, folder_fd, name, dir + "/" + name);
        SessionBytes bytes = store_session(State{}, geteuid());
        bool made = fchmod(fd, 0600) == 0 && take_hold(fd) && host::write_all_at(fd, bytes, 0);
        // linkat never replaces a name that is taken.
        bool named = made && linkat(folder.fd(), fresh.c_str(), folder.fd(), name.c_str(), 0) == 0;
        int failure = errno;
        unlinkat(folder.fd(), fresh.c_str(), 0);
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

std::optional<SessionFile> create_session(const std::string& dir, std::string& error) {
    SessionFolder folder;
    if (open_folder(dir, false, folder, error) != FolderReach::ok)
        return std::nullopt;
    return create_session(folder, error);
}

namespace {

// open_session for the file `name` of the folder, to be called `path` in messages.
Reach open_in(const SessionFolder& folder, const std::string& name, const std::string& path,
              bool need_held, SessionFile& out) {
    Reach why = Reach::missing;
    int fd = open_private_file(folder.fd(), name, O_RDWR, why);
    if (fd < 0)
        return why;
    int folder_fd = dup_folder(folder);
    if (folder_fd < 0) {
        close(fd);
        return Reach::missing;
    }
    SessionFile file(fd, folder_fd, name, path);
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_nlink != 1)
        return Reach::not_private;
    if (!read_private_session(file))
        return Reach::damaged;
    if (need_held && !is_held(file))
        return Reach::stale;
    out = std::move(file);
    return Reach::ok;
}

} // namespace

Reach open_session(const SessionFolder& folder, const std::string& name, bool need_held,
                   SessionFile& out) {
    return open_in(folder, name, folder.path() + "/" + name, need_held, out);
}

Reach open_session(const std::string& path, bool need_held, SessionFile& out) {
    if (path.empty() || path.back() == '/')
        return Reach::missing;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    SessionFolder folder;
    std::string error;
    switch (open_folder(dir, false, folder, error)) {
    case FolderReach::ok:
        break;
    case FolderReach::missing:
        return Reach::missing;
    case FolderReach::refused:
        return Reach::not_private;
    }
    return open_in(folder, path.substr(slash + 1), path, need_held, out);
}

bool is_held(const SessionFile& file) {
    // Reports the hold of any other open file; this one's own does not count.
    struct flock lk = lock_range(F_WRLCK, record_size, 1);
    return set_lock(file.fd(), F_OFD_GETLK, lk) && lk.l_type != F_UNLCK;
}

CallLock::CallLock(const SessionFile& file, LockKind kind, LockWait wait) : fd_(file.fd()) {
    struct flock lk = lock_range(kind == LockKind::exclusive ? F_WRLCK : F_RDLCK, 0, record_size);
    held_ = set_lock(fd_, wait == LockWait::yes ? F_OFD_SETLKW : F_OFD_SETLK, lk);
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
    if (fstat(file.fd(), &st) != 0 || !private_session(st))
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
    if (fstatat(file.folder_fd(), file.name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        fstat(file.fd(), &st) != 0 || !host::same_inode(named, st)) {
        error = "the session " + file.path() + " was replaced meanwhile; it is not deleted";
        return false;
    }
    if (unlinkat(file.folder_fd(), file.name().c_str(), 0) != 0) {
        error = "cannot delete " + file.path() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool set_last_session(const SessionFile& file) {
    const int folder_fd = file.folder_fd();
    for (int attempt = 0; attempt < 16; ++attempt) {
        // No signal ends the program while the note has its passing name.
        const host::ScratchSignalsBlocked blocked;
        const std::string note = note_prefix + host::fresh_tail();
        int fd = openat(folder_fd, note.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        // The note is read only when it is 0600, whatever the umask made it.
        const std::string& name = file.name();
        bool ok =
            fchmod(fd, 0600) == 0 &&
            host::write_all_at(
                fd, std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()), 0);
        ok = close(fd) == 0 && ok;
        if (!ok || renameat(folder_fd, note.c_str(), folder_fd, last_name) != 0) {
            unlinkat(folder_fd, note.c_str(), 0);
            return false;
        }
        return true;
    }
    return false;
}

namespace {

std::optional<std::string> read_note(int folder_fd) {
    Reach why = Reach::missing;
    int fd = open_private_file(folder_fd, last_name, O_RDONLY, why);
    if (fd < 0)
        return std::nullopt;
    char buf[64];
    ssize_t got;
    do
        got = read(fd, buf, sizeof buf);
    while (got < 0 && errno == EINTR);
    close(fd);
    if (got <= 0)
        return std::nullopt;
    std::string name(buf, static_cast<std::size_t>(got));
    if (!is_session_name(name))
        return std::nullopt;
    return name;
}

} // namespace

std::optional<std::string> last_session(const SessionFolder& folder) {
    return read_note(folder.fd());
}

void forget_last_session(const SessionFile& file) {
    if (read_note(file.folder_fd()) == file.name())
        unlinkat(file.folder_fd(), last_name, 0);
}

bool is_last_note(const SessionFile& file, const std::string& path) {
    struct stat note, named;
    return fstatat(file.folder_fd(), last_name, &note, AT_SYMLINK_NOFOLLOW) == 0 &&
           stat(path.c_str(), &named) == 0 && host::same_inode(note, named);
}

bool is_last_note(const SessionFile& file, int fd) {
    struct stat note, open_file;
    return fstatat(file.folder_fd(), last_name, &note, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(fd, &open_file) == 0 && host::same_inode(note, open_file);
}

void remove_finished_sessions(const SessionFile& keep) {
    // A descriptor of its own: a listing moves the offset of the descriptor it reads.
    int fd = openat(keep.folder_fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* d = fdopendir(fd);
    if (d == nullptr) {
        close(fd);
        return;
    }
    SessionFolder folder(fcntl(keep.folder_fd(), F_DUPFD_CLOEXEC, 0), std::string());
    const std::string dir = keep.path().substr(0, keep.path().size() - keep.name().size());
    while (dirent* e = folder.fd() >= 0 ? readdir(d) : nullptr) {
        std::string name = e->d_name;
        if (!is_session_name(name) || name == keep.name())
            continue;
        SessionFile file;
        std::string error;
        if (open_in(folder, name, dir + name, false, file) == Reach::ok && !is_held(file))
            delete_session(file, error);
    }
    closedir(d);
}

} // namespace kiros
