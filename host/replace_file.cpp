// Writing a new file beside the old one, then renaming it over it.
#include "host/replace_file.h"

#include "host/close_stream.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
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

// A new file beside `target`, created with 0666 so that the umask applies as for fopen.
int create_scratch(const std::string& target, std::string& scratch) {
    std::random_device seed;
    std::mt19937_64 pick(seed());
    const std::string stem = folder_of(target) + "/." + base_of(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string name = stem;
        for (int i = 0; i < 6; ++i)
            name += letters[pick() % (sizeof letters - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            scratch = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::drop_scratch(int fd) {
    const int saved = errno;
    ::close(fd);
    unlink(scratch_.c_str());
    scratch_.clear();
    errno = saved;
    return false;
}

bool ReplacingFile::open(const std::string& name, Sync sync) {
    discard();
    sync_ = sync;
    struct stat st {};
    bool exists = false;
    // A device, a FIFO or a folder is written directly. The kernel is asked first: a link of
    // /proc such as /dev/stdout on a pipe reads as "pipe:[N]", no path, yet opens as the pipe.
    const bool opens = stat(name.c_str(), &st) == 0;
    if (!opens && errno != ENOENT)
        return false;
    const bool special = opens && !S_ISREG(st.st_mode);
    if (!special && !resolve_links(name, target_, st, exists))
        return false;
    if (special || (exists && !S_ISREG(st.st_mode))) {
        direct_ = true;
        stream_ = std::fopen(name.c_str(), "wb");
        return stream_ != nullptr;
    }
    direct_ = false;
    const int fd = create_scratch(target_, scratch_);
    if (fd < 0)
        return false;
    if (exists) {
        // The new file takes the old one's place, so it takes its mode and owner too. A user
        // may not give a file away; the owner then stays the user, as a new file's would.
        if (fchmod(fd, st.st_mode & 07777) != 0)
            return drop_scratch(fd);
        if (st.st_uid != geteuid() || st.st_gid != getegid())
            (void)!fchown(fd, st.st_uid, st.st_gid);
    }
    stream_ = fdopen(fd, "wb");
    return stream_ != nullptr || drop_scratch(fd);
}

bool ReplacingFile::commit() {
    if (stream_ == nullptr) {
        errno = EBADF;
        return false;
    }
    std::FILE* const stream = stream_;
    stream_ = nullptr;
    if (direct_)
        return close_stream(stream);
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream) &&
              (sync_ == Sync::no || fsync(fileno(stream)) == 0);
    int saved = errno;
    if (std::fclose(stream) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(scratch_.c_str(), target_.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok)
        unlink(scratch_.c_str());
    scratch_.clear();
    errno = saved;
    return ok;
}

void ReplacingFile::discard() {
    const int saved = errno;
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!scratch_.empty()) {
        unlink(scratch_.c_str());
        scratch_.clear();
    }
    errno = saved;
}

} // namespace host
