// Host folders as DOS drives.
#include "dos/host_drive.h"

#include "dos/errors.h"
#include "dos/names.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dos {

namespace {

std::string join(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

std::string canonical(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) {
        return {};
    }
    return buffer;
}

uint16_t error_from_errno(int error, uint16_t not_found) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
        return error_access_denied;
    // Failures of the store itself, as a disk fails: critical errors.
    case EROFS:
        return error_write_protected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return error_drive_not_ready;
    default:
        return error_general_failure;
    }
}

DirEntry entry_of(const struct stat& st, std::string_view host_name) {
    DirEntry e;
    if (S_ISDIR(st.st_mode)) {
        e.attr = attr_directory;
    } else {
        e.attr = attr_archive;
        e.size_bytes = static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
        if ((st.st_mode & S_IWUSR) == 0) {
            e.attr |= attr_read_only;
        }
    }
    if (!host_name.empty() && host_name.front() == '.') {
        e.attr |= attr_hidden;
    }
    dos_time_date(st.st_mtime, e.dos_time, e.dos_date);
    return e;
}

} // namespace

void dos_time_date(std::time_t t, uint16_t& dos_time, uint16_t& dos_date) {
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr || local.tm_year < 80) {
        dos_time = 0;
        dos_date = (1 << 5) | 1; // 1 January 1980
        return;
    }
    if (local.tm_year > 207) {
        dos_time = (23 << 11) | (59 << 5) | 29;
        dos_date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        return;
    }
    dos_time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    dos_date =
        static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

HostDrive::HostDrive(const std::string& host_folder) : root_(canonical(host_folder)) {
    struct stat st {};
    if (root_.empty() || stat(root_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw std::invalid_argument("not a folder: " + host_folder);
    }
}

bool HostDrive::inside_root(const std::string& host_path) const {
    const std::string resolved = canonical(host_path);
    if (resolved.empty()) {
        return false;
    }
    if (root_ == "/" || resolved == root_) {
        return true;
    }
    return resolved.size() > root_.size() && resolved.compare(0, root_.size(), root_) == 0 &&
           resolved[root_.size()] == '/';
}

uint16_t HostDrive::read_dir(const std::string& host_path, bool is_root,
                             std::vector<HostEntry>& out) {
    out.clear();
    DIR* dir = opendir(host_path.c_str());
    if (dir == nullptr) {
        return error_from_errno(errno, error_path_not_found);
    }
    std::vector<HostEntry> found;
    int read_error = 0;
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (d == nullptr) {
            read_error = errno;
            break;
        }
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = join(host_path, name);
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISLNK(st.st_mode) && (stat(path.c_str(), &st) != 0 || !inside_root(path))) {
            continue;
        }
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
            continue;
        }
        found.push_back(HostEntry{std::string(name), entry_of(st, name)});
    }
    closedir(dir);
    if (read_error != 0) {
        return error_general_failure;
    }

    std::sort(found.begin(), found.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.host_name < b.host_name; });
    std::vector<std::string> host_names;
    host_names.reserve(found.size());
    for (const HostEntry& e : found) {
        host_names.push_back(e.host_name);
    }
    const std::vector<std::string> dos_names = assign_dos_names(host_names);
    if (!is_root) {
        struct stat st {};
        if (stat(host_path.c_str(), &st) == 0) {
            for (const std::string_view dots : {".", ".."}) {
                HostEntry e{std::string(dots), entry_of(st, "")};
                e.entry.name = dots;
                out.push_back(std::move(e));
            }
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        found[i].entry.name = dos_names[i];
        out.push_back(std::move(found[i]));
    }
    return error_none;
}

uint16_t HostDrive::lookup(const std::string& host_path, bool is_root, std::string_view name,
                           HostEntry& found) {
    std::vector<HostEntry> entries;
    if (const uint16_t error = read_dir(host_path, is_root, entries)) {
        return error;
    }
    for (const HostEntry& e : entries) {
        if (e.host_name == name) {
            found = e;
            return error_none;
        }
    }
    // "." and ".." are only ever named as such: "..." would otherwise be ".." with its trailing
    // dot dropped, and lead above the drive's root.
    const std::string key = dos_name_key(name);
    for (const HostEntry& e : entries) {
        if (e.entry.name == key && e.host_name != "." && e.host_name != "..") {
            found = e;
            return error_none;
        }
    }
    return error_file_not_found;
}

uint16_t HostDrive::host_dir(PathParts dir, std::string& host_path) {
    host_path = root_;
    for (size_t i = 0; i < dir.size(); ++i) {
        if (dir[i] == "." || dir[i] == "..") {
            return error_path_not_found; // the machine applies these; here they would escape
        }
        const std::string exact = join(host_path, dir[i]);
        struct stat st {};
        // The exact host name needs no listing; a link must stay inside the root. A NUL would
        // cut the host path short ("..\0x" would be ".."), so such a part is only looked up.
        if (dir[i].find_first_of(std::string_view("/\0", 2)) == std::string::npos &&
            lstat(exact.c_str(), &st) == 0 && (!S_ISLNK(st.st_mode) || inside_root(exact)) &&
            stat(exact.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            host_path = exact;
            continue;
        }
        HostEntry found;
        const uint16_t error = lookup(host_path, i == 0, dir[i], found);
        if (error == error_file_not_found ||
            (error == error_none && (found.entry.attr & attr_directory) == 0)) {
            return error_path_not_found;
        }
        if (error != error_none) {
            return error;
        }
        host_path = join(host_path, found.host_name);
    }
    return error_none;
}

uint16_t HostDrive::list_dir(PathParts dir, std::vector<DirEntry>& entries) {
    entries.clear();
    std::string path;
    if (const uint16_t error = host_dir(dir, path)) {
        return error;
    }
    std::vector<HostEntry> found;
    if (const uint16_t error = read_dir(path, dir.empty(), found)) {
        return error;
    }
    for (HostEntry& e : found) {
        entries.push_back(std::move(e.entry));
    }
    return error_none;
}

// The entry called name in the folder dir leads to, and that folder's host path.
uint16_t HostDrive::lookup_in(PathParts dir, std::string_view name, std::string& dir_path,
                              HostEntry& found) {
    if (const uint16_t error = host_dir(dir, dir_path)) {
        return error;
    }
    return lookup(dir_path, dir.empty(), name, found);
}

uint16_t HostDrive::find_entry(PathParts dir, std::string_view name, DirEntry& entry) {
    std::string path;
    HostEntry found;
    if (const uint16_t error = lookup_in(dir, name, path, found)) {
        return error;
    }
    entry = found.entry;
    return error_none;
}

uint16_t HostDrive::remove_file(PathParts path) {
    if (path.empty()) {
        return error_access_denied;
    }
    std::string dir_path;
    HostEntry found;
    if (const uint16_t error =
            lookup_in(path.first(path.size() - 1), path.back(), dir_path, found)) {
        return error;
    }
    if ((found.entry.attr & (attr_directory | attr_read_only)) != 0) {
        return error_access_denied;
    }
    if (unlink(join(dir_path, found.host_name).c_str()) != 0) {
        return error_from_errno(errno, error_file_not_found);
    }
    return error_none;
}

uint16_t HostDrive::disk_space(DiskSpace& space) {
    struct statvfs vfs {};
    if (statvfs(root_.c_str(), &vfs) != 0) {
        return error_general_failure;
    }
    // 32 KiB clusters of 512-byte sectors; counts stop at 65535 clusters (2 GiB), as DOS's do.
    constexpr uint64_t cluster_bytes = 32768;
    const auto clusters = [](uint64_t bytes) {
        return static_cast<uint16_t>(std::min<uint64_t>(bytes / cluster_bytes, 0xFFFF));
    };
    space.sectors_per_cluster = 64;
    space.bytes_per_sector = 512;
    space.free_clusters = clusters(uint64_t{vfs.f_bavail} * vfs.f_frsize);
    space.total_clusters = clusters(uint64_t{vfs.f_blocks} * vfs.f_frsize);
    return error_none;
}

uint16_t HostDrive::host_file(PathParts path, std::string& host_path) {
    if (path.empty()) {
        return error_file_not_found;
    }
    std::string dir_path;
    HostEntry found;
    if (const uint16_t error =
            lookup_in(path.first(path.size() - 1), path.back(), dir_path, found)) {
        return error;
    }
    if ((found.entry.attr & attr_directory) != 0) {
        return error_file_not_found;
    }
    host_path = join(dir_path, found.host_name);
    return error_none;
}

} // namespace dos
