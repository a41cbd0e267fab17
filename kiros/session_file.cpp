// Session files on disk: private folder, 0600 files, a lock for the session's holder.
#include "kiros/session_file.h"

#include "kiros/session.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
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

bool read_all(int fd, void* data, std::size_t size) {
    auto p = static_cast<char*>(data);
    off_t offset = 0;
    while (size > 0) {
        ssize_t got = pread(fd, p, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool private_file(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0600 && st.st_nlink == 1;
}

bool whole_record(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(sizeof(SessionRecord));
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
        bool made = fchmod(fd, 0600) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                    write_all(fd, bytes.data(), bytes.size(), 0);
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
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ELOOP ? Reach::not_private : Reach::missing;
    SessionFile file(fd, path);
    if (!is_private_folder(parent_of(path), geteuid()) || !private_file(fd))
        return Reach::not_private;
    if (!read_session(file))
        return Reach::damaged;
    if (need_held && !is_held(file))
        return Reach::stale;
    out = std::move(file);
    return Reach::ok;
}

bool is_held(const SessionFile& file) {
    // A shared lock is refused while the holder keeps its exclusive one.
    if (flock(file.fd(), LOCK_SH | LOCK_NB) == 0) {
        flock(file.fd(), LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

std::optional<State> read_session(const SessionFile& file) {
    if (!whole_record(file.fd()))
        return std::nullopt;
    SessionBytes bytes;
    if (!read_all(file.fd(), bytes.data(), bytes.size()))
        return std::nullopt;
    return load_session(bytes, geteuid());
}

bool write_session(const SessionFile& file, const State& state) {
    SessionBytes bytes = store_session(state, geteuid());
    return write_all(file.fd(), bytes.data(), bytes.size(), 0);
}

bool set_last_session(const std::string& dir, const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::string tmp = dir + "/" + last_name + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, name.data(), name.size(), 0);
    close(fd);
    if (!ok || rename(tmp.c_str(), (dir + "/" + last_name).c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> last_session(const std::string& dir) {
    int fd = open((dir + "/" + last_name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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
        std::string path = dir + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        SessionFile file(fd, path);
        if (!is_held(file))
            unlink(path.c_str());
    }
    closedir(d);
}

} // namespace kiros
