// Writing a new file beside the old one, then renaming it over it.
#include "host/replace_file.h"

#include "host/close_stream.h"
#include "host/fresh_name.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int max_links = 40; // as the kernel follows at most 40 links in a path

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name ends at, each symbolic link followed (a dangling link names the file it would
// create). False, with errno set, for a loop of links or a lookup that fails otherwise.
bool resolve_links(std::string path, std::string& target, struct stat& st, bool& exists) {
    for (int i = 0; i <= max_links; ++i) {
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            target = path;
            exists = false;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            exists = true;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link);
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(link, static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : folder_of(path) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

// Errors of an O_TMPFILE open that say the file system (or the kernel) has no unnamed files.
bool no_unnamed_files(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Errors that say the folder takes no new file, though a file in it may still be writable.
bool folder_refuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// A fresh scratch name, `.kiros-` and six letters or digits: short whatever the output's name.
std::string scratch_name() {
    return ".kiros-" + fresh_tail();
}

constexpr int name_attempts = 100;

std::string fd_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::drop(int fd) {
    const int saved = errno;
    ::close(fd);
    let_go(true);
    errno = saved;
    return false;
}

void ReplacingFile::let_go(bool remove_scratch) {
    if (remove_scratch && !scratch_.empty())
        unlinkat(dir_fd_, scratch_.c_str(), 0);
    held_.release();
    scratch_.clear();
    forget_folder();
}

void ReplacingFile::forget_folder() {
    if (dir_fd_ >= 0)
        ::close(dir_fd_);
    dir_fd_ = -1;
    base_.clear();
}

bool ReplacingFile::open_direct(const std::string& name) {
    direct_ = true;
    stream_ = std::fopen(name.c_str(), "wb");
    return stream_ != nullptr;
}

// A file of the folder without a name, created with 0666 so that the umask applies as for fopen.
// It can be given a name only through /proc/self/fd (or by a user who may link any descriptor),
// so without /proc it is not used.
int ReplacingFile::create_unnamed() {
    const int fd = openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (stat(fd_path(fd).c_str(), &st) != 0) {
        ::close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
}

// A new file under a scratch name, held for removal from the moment it exists.
int ReplacingFile::create_named() {
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const std::string name = scratch_name();
        ScratchSignalsBlocked blocked;
        const int fd = openat(dir_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            scratch_ = name;
            held_ = ScratchHold(dir_fd_, name.c_str());
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool ReplacingFile::open_in_place() {
    const int fd = openat(dir_fd_, base_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        forget_folder();
        return false;
    }
    direct_ = true;
    in_place_ = true;
    stream_ = fdopen(fd, "wb");
    return stream_ != nullptr || drop(fd);
}

bool ReplacingFile::open(const std::string& name, Sync sync, Scratch scratch) {
    discard();
    sync_ = sync;
    direct_ = false;
    in_place_ = false;
    struct stat st {};
    bool exists = false;
    // A device, a FIFO or a folder is written directly. The kernel is asked first: a link of
    // /proc such as /dev/stdout on a pipe reads as "pipe:[N]", no path, yet opens as the pipe.
    const bool opens = stat(name.c_str(), &st) == 0;
    if (!opens && errno != ENOENT)
        return false;
    const bool special = opens && !S_ISREG(st.st_mode);
    std::string target;
    if (!special && !resolve_links(name, target, st, exists))
        return false;
    if (special || (exists && !S_ISREG(st.st_mode)))
        return open_direct(name);

    // From here on the folder is reached through its descriptor only.
    dir_fd_ = ::open(folder_of(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0)
        return false;
    base_ = base_of(target);
    exists = fstatat(dir_fd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        forget_folder();
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // Swapped for a link or something else since the links were followed.
        forget_folder();
        errno = S_ISLNK(st.st_mode) ? ELOOP : EEXIST;
        return false;
    }

    // In a sticky folder (/tmp) only the owner of a file, or of the folder, may rename over it:
    // another user's file there that this user may write is written in place.
    struct stat folder {};
    if (exists && geteuid() != 0 && fstat(dir_fd_, &folder) == 0 &&
        (folder.st_mode & S_ISVTX) != 0 && st.st_uid != geteuid() && folder.st_uid != geteuid())
        return open_in_place();

    int fd = scratch == Scratch::named ? -1 : create_unnamed();
    if (fd < 0 && (scratch == Scratch::named || no_unnamed_files(errno)))
        fd = create_named();
    if (fd < 0) {
        if (exists && folder_refuses(errno))
            return open_in_place();
        const int saved = errno;
        forget_folder();
        errno = saved;
        return false;
    }
    if (exists) {
        // The new file takes the old one's place, so it takes its mode and owner too. A user
        // may not give a file away; the owner then stays the user, as a new file's would.
        if (fchmod(fd, st.st_mode & 07777) != 0)
            return drop(fd);
        if (st.st_uid != geteuid() || st.st_gid != getegid())
            (void)!fchown(fd, st.st_uid, st.st_gid);
    }
    stream_ = fdopen(fd, "wb");
    return stream_ != nullptr || drop(fd);
}

// Gives the unnamed file open on `fd` a scratch name, held for removal from the moment it has it.
bool ReplacingFile::link_unnamed(int fd) {
    const std::string path = fd_path(fd);
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const std::string name = scratch_name();
        ScratchSignalsBlocked blocked;
        int linked = linkat(fd, "", dir_fd_, name.c_str(), AT_EMPTY_PATH);
        if (linked != 0 && errno != EEXIST)
            linked = linkat(AT_FDCWD, path.c_str(), dir_fd_, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked == 0) {
            scratch_ = name;
            held_ = ScratchHold(dir_fd_, name.c_str());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool ReplacingFile::commit() {
    if (stream_ == nullptr) {
        errno = EBADF;
        return false;
    }
    std::FILE* const stream = stream_;
    stream_ = nullptr;
    if (direct_) {
        // A file written in place is synced as a new one would be; a device is not.
        errno = 0;
        const bool synced = !in_place_ || sync_ == Sync::no ||
                            (std::fflush(stream) == 0 && fsync(fileno(stream)) == 0);
        const int saved = errno;
        const bool closed = close_stream(stream);
        forget_folder();
        if (closed && !synced)
            errno = saved != 0 ? saved : EIO;
        return closed && synced;
    }
    const int fd = fileno(stream);
    errno = 0;
    bool ok =
        std::fflush(stream) == 0 && !std::ferror(stream) && (sync_ == Sync::no || fsync(fd) == 0);
    int saved = errno != 0 ? errno : EIO;
    if (ok && scratch_.empty() && !link_unnamed(fd)) {
        ok = false;
        saved = errno;
    }
    if (std::fclose(stream) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    return put_in_place(ok, saved);
}

// The last step of a commit: the scratch file renamed over the name, or removed after a failure.
bool ReplacingFile::put_in_place(bool ok, int error) {
    if (ok && renameat(dir_fd_, scratch_.c_str(), dir_fd_, base_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    let_go(!ok);
    errno = ok ? 0 : error;
    return ok;
}

void ReplacingFile::discard() {
    const int saved = errno;
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    let_go(true);
    errno = saved;
}

} // namespace host
