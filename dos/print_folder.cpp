// The print folder: checked once on its descriptor, written only relative to it.
#include "dos/print_folder.h"

#include "host/fresh_name.h"
#include "host/scratch_signals.h"
#include "host/write_all.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

// The whole of the file on `from`, from its start, written to `to`.
bool copy_bytes(int from, int to) {
    char buffer[65536];
    for (off_t at = 0;;) {
        // Reading by offset leaves the descriptor's own position alone, so when copy_unnamed gives
        // up after copying and copy_named takes over, the file is read from byte 0 again.
        const ssize_t n = pread(from, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (!host::write_all(to, std::span(reinterpret_cast<const std::uint8_t*>(buffer),
                                           static_cast<size_t>(n)))) {
            return false;
        }
        at += n;
    }
}

// The names a job's copy may take, in order: 0001-NAME … 9999-NAME.
std::string job_name(int job, const std::string& dos_name) {
    // Job 7 of REPORT.TXT becomes 0007-REPORT.TXT. With job at most 9999 the prefix is five
    // characters and a terminator, which fits the buffer.
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04d-", job);
    return prefix + dos_name;
}

// A copy without a name, given one by linking it in: /proc names the open file itself.
bool copy_unnamed(int folder, int file, const std::string& dos_name, bool& unsupported) {
    unsupported = false;
    const HostFd scratch(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!scratch.valid()) {
        // These errors are taken to mean that the host or its file system has no O_TMPFILE, so
        // copy_into_folder goes on to copy_named. Any other error ends the job as a real failure.
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return false;
    }
    // The bytes are complete and flushed to disk before any name exists, so a reader of the folder
    // never finds a partial job.
    if (!copy_bytes(file, scratch.get()) || fsync(scratch.get()) != 0) {
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(scratch.get());
    for (int job = 1; job <= 9999; ++job) {
        const std::string name = job_name(job, dos_name);
        // AT_SYMLINK_FOLLOW is needed since the /proc entry is a link; without it the link itself
        // would be the source. linkat never replaces a file, so EEXIST just means this number is
        // taken and the next is tried.
        if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            unsupported = errno == ENOENT; // no /proc to name it by
            return false;
        }
    }
    return false;
}

// A copy under a scratch name of its own, renamed to the job's name without replacing
// anything (or linked there where the host has no such rename).
bool copy_named(int folder, int file, const std::string& dos_name) {
    std::string scratch_name;
    HostFd scratch;
    host::ScratchHold held; // a signal that ends the program removes it
    for (int attempt = 0; attempt < 100 && !scratch.valid(); ++attempt) {
        scratch_name = ".kiros-" + host::fresh_tail();
        // Signals stay blocked from the creation until held knows the name, or one arriving
        // between the two could leave the scratch file behind.
        const host::ScratchSignalsBlocked blocked;
        scratch.reset(openat(folder, scratch_name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!scratch.valid() && errno != EEXIST) {
            return false;
        }
        if (scratch.valid()) {
            held = host::ScratchHold(folder, scratch_name.c_str());
        }
    }
    if (!scratch.valid()) {
        return false;
    }
    bool placed = copy_bytes(file, scratch.get()) && fsync(scratch.get()) == 0;
    // close stands first so that it runs even after a failed copy; its own error counts as a
    // failure too.
    placed = close(scratch.release()) == 0 && placed;
    for (int job = 1; placed && job <= 9999; ++job) {
        const std::string name = job_name(job, dos_name);
        if (renameat2(folder, scratch_name.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        // Some file systems refuse the flag. A hard link is just as unwilling to replace a file;
        // if it fails, errno below is the link's, so a taken number still moves on to the next.
        if (errno == EINVAL || errno == ENOSYS) {
            if (linkat(folder, scratch_name.c_str(), folder, name.c_str(), 0) == 0) {
                unlinkat(folder, scratch_name.c_str(), 0);
                return true;
            }
        }
        if (errno != EEXIST) {
            break;
        }
    }
    unlinkat(folder, scratch_name.c_str(), 0);
    return false;
}

} // namespace

HostFd open_print_folder(const std::string& path, std::string& why) {
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    why.clear();
    HostFd fd(open(path.c_str(), flags));
    bool made = false;
    // Another process may make the folder between the two calls. EEXIST is therefore no error, but
    // made stays false, so that folder's mode is checked and not changed.
    if (!fd.valid() && errno == ENOENT) {
        if (mkdir(path.c_str(), 0700) == 0) {
            made = true;
        } else if (errno != EEXIST) {
            why = std::string("it cannot be made: ") + std::strerror(errno);
            return {};
        }
        fd.reset(open(path.c_str(), flags));
    }
    if (!fd.valid()) {
        // Saved because lstat may overwrite errno. lstat only helps to word the reason: a link
        // refused by the open can report the same ENOTDIR as a plain file.
        const int error = errno;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            why = "it is a symbolic link";
        } else if (error == ENOTDIR) {
            why = "it is not a folder";
        } else {
            why = std::string("it cannot be opened: ") + std::strerror(error);
        }
        return {};
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) {
        why = std::string("it cannot be examined: ") + std::strerror(errno);
        return {};
    }
    if (st.st_uid != geteuid()) {
        why = "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return {};
    }
    // A folder just made may have lost bits to the umask; it is this user's, so it is set.
    if (made && (st.st_mode & 0777) != 0700 &&
        (fchmod(fd.get(), 0700) != 0 || fstat(fd.get(), &st) != 0)) {
        why = std::string("its mode cannot be set: ") + std::strerror(errno);
        return {};
    }
    // Only the permission bits are compared, while the message shows the special bits as well: a
    // folder others can read may give "its mode is 0755, not 0700".
    if ((st.st_mode & 0777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = std::string("its mode is ") + mode + ", not 0700";
        return {};
    }
    return fd;
}

bool copy_into_folder(int folder, int file, const std::string& dos_name, JobScratch scratch) {
    if (scratch == JobScratch::unnamed_first) {
        bool unsupported = false;
        if (copy_unnamed(folder, file, dos_name, unsupported)) {
            return true;
        }
        if (!unsupported) {
            return false;
        }
    }
    return copy_named(folder, file, dos_name);
}

HostFd make_job_folder(int folder, std::string& name, host::ScratchHold& held) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".kiros-job-" + host::fresh_tail();
        // Blocked through the rest of this pass, so by the time signals are let in the folder is
        // registered in held, or its removal has been tried.
        const host::ScratchSignalsBlocked blocked;
        if (mkdirat(folder, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        held = host::ScratchHold(folder, name.c_str(), host::ScratchKind::folder);
        HostFd job(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!job.valid() || fstat(job.get(), &st) != 0 || st.st_uid != geteuid()) {
            unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            held.release();
            return {};
        }
        return job;
    }
    return {};
}

bool copy_as(int folder, int file, const std::string& name, host::ScratchHold& held) {
    HostFd copy;
    {
        // The block covers creation and registration only; the copying, which may take long, runs
        // after it with the file already registered in held.
        const host::ScratchSignalsBlocked blocked;
        copy.reset(openat(folder, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (copy.valid()) {
            held = host::ScratchHold(folder, name.c_str());
        }
    }
    if (!copy.valid()) {
        return false;
    }
    const bool copied = copy_bytes(file, copy.get());
    // Closing comes before the test of copied, so the descriptor is closed on either path.
    if (close(copy.release()) != 0 || !copied) {
        unlinkat(folder, name.c_str(), 0);
        held.release();
        return false;
    }
    return true;
}

} // namespace dos
