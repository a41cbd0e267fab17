// Host folders as DOS drives.
#include "dos/host_drive.h"

#include "dos/errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dos {

namespace {

std::string canonical(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) {
        return {};
    }
    return buffer;
}

// A part the host can be asked about as it is: a NUL would cut it short ("..\0x" would be
// ".."), a slash would make it two parts.
bool plain_host_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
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

// The entry's attribute, size and time; its name is the list's to give.
DirEntry entry_of(const struct stat& st) {
    DirEntry e;
    if (S_ISDIR(st.st_mode)) {
        e.attr = attr_directory;
    } else {
        e.attr = attr_archive;
        // The record's size is a signed 32-bit number: larger files show its largest value.
        e.size_bytes = static_cast<uint32_t>(std::min<off_t>(st.st_size, 0x7FFFFFFF));
        if ((st.st_mode & S_IWUSR) == 0) {
            e.attr |= attr_read_only;
        }
    }
    dos_time_date(st.st_mtime, e.dos_time, e.dos_date);
    return e;
}

// e's attribute, size and time on the place that keeps its name.
void update(DirSlot& slot, DirEntry e) {
    e.name = std::move(slot.entry.name);
    slot.entry = std::move(e);
    slot.deleted = false;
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
    if (!root_.empty()) {
        root_fd_.reset(open(root_.c_str(), host_dir_flags));
    }
    if (!root_fd_.valid() || fstat(root_fd_.get(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw std::invalid_argument("not a folder: " + host_folder);
    }
    root_id_ = FileId{st.st_dev, st.st_ino};
}

// Whether the folder open on fd lies inside the root: going up from it meets the root before
// the host's own root.
bool HostDrive::dir_inside_root(int fd) const {
    if (root_ == "/") {
        return true;
    }
    HostFd at(openat(fd, ".", host_dir_flags));
    struct stat st {};
    if (!at.valid() || fstat(at.get(), &st) != 0) {
        return false;
    }
    for (;;) {
        if (FileId{st.st_dev, st.st_ino} == root_id_) {
            return true;
        }
        HostFd up(openat(at.get(), "..", host_dir_flags));
        struct stat up_st {};
        if (!up.valid() || fstat(up.get(), &up_st) != 0) {
            return false;
        }
        if (up_st.st_dev == st.st_dev && up_st.st_ino == st.st_ino) {
            return false; // the host's root
        }
        at = std::move(up);
        st = up_st;
    }
}

// Whether what the link `name` in the folder on dir_fd points at lies inside the root. A file
// lies where the last link of its chain leaves it.
bool HostDrive::inside_root(int dir_fd, std::string_view name) const {
    struct stat st {};
    const std::string link(name);
    if (fstatat(dir_fd, link.c_str(), &st, 0) != 0) {
        return false; // dangling, or a loop
    }
    if (root_ == "/") {
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        const HostFd target(openat(dir_fd, link.c_str(), host_dir_flags));
        return target.valid() && dir_inside_root(target.get());
    }
    HostFd dir(openat(dir_fd, ".", host_dir_flags));
    std::string at = link;
    for (int hop = 0; hop <= max_link_hops && dir.valid(); ++hop) {
        if (fstatat(dir.get(), at.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            return dir_inside_root(dir.get());
        }
        const std::string target = read_link(dir.get(), at);
        const size_t slash = target.rfind('/');
        if (target.empty() || slash == target.size() - 1) {
            return false;
        }
        if (slash == std::string::npos) {
            at = target;
            continue;
        }
        const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
        at = target.substr(slash + 1);
        dir = HostFd(openat(dir.get(), folder.c_str(), host_dir_flags));
    }
    return false;
}

// Whether the host entry `host_name` in the folder on dir_fd shows on this drive, and as what.
bool HostDrive::show(int dir_fd, std::string_view host_name, DirEntry& entry) const {
    if (!plain_host_name(host_name)) {
        return false;
    }
    const std::string name(host_name);
    struct stat st {};
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISLNK(st.st_mode) &&
        (!inside_root(dir_fd, name) || fstatat(dir_fd, name.c_str(), &st, 0) != 0)) {
        return false;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        return false;
    }
    entry = entry_of(st);
    return true;
}

// What a listing needs of an entry: whether it shows, and as a file or a folder, from the type
// the host's listing gives where it gives one. Its size, time and read-only bit are looked up
// when it is handed out (refresh_entry, lookup), not for every entry of a folder read.
bool HostDrive::glance(int dir_fd, unsigned char type, std::string_view host_name,
                       DirEntry& entry) const {
    switch (type) {
    case DT_DIR:
    case DT_REG:
        if (!plain_host_name(host_name)) {
            return false;
        }
        entry = DirEntry{};
        entry.attr = type == DT_DIR ? attr_directory : attr_archive;
        return true;
    case DT_LNK:
    case DT_UNKNOWN:
        return show(dir_fd, host_name, entry);
    default:
        return false;
    }
}

uint16_t HostDrive::read_list(DirList& list, int fd) {
    const int read_fd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (read_fd < 0) {
        return error_from_errno(errno, error_path_not_found);
    }
    DIR* dir = fdopendir(read_fd);
    if (dir == nullptr) {
        const int error = errno;
        close(read_fd);
        return error_from_errno(error, error_path_not_found);
    }
    struct Found {
        std::string host_name;
        DirEntry entry;
    };
    std::vector<Found> found;
    int read_error = 0;
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (d == nullptr) {
            read_error = errno;
            break;
        }
        Found f{d->d_name, {}};
        if (glance(dirfd(dir), d->d_type, f.host_name, f.entry)) {
            found.push_back(std::move(f));
        }
    }
    closedir(dir);
    if (read_error != 0) {
        return error_general_failure;
    }

    if (!list.is_root) {
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            return error_general_failure;
        }
        if (list.slots.empty()) {
            for (const char* dots : {".", ".."}) {
                list.slots.push_back(DirSlot{DirEntry{dots}, false});
                list.host_names.emplace_back(dots);
            }
        }
        const DirEntry folder = entry_of(st);
        update(list.slots[0], folder);
        update(list.slots[1], folder);
    }
    // Places whose host name is listed stay as they are, or come back; the others are gone.
    std::vector<bool> listed(list.slots.size(), false);
    std::vector<Found> fresh;
    for (Found& f : found) {
        const auto at = list.by_host_name.find(f.host_name);
        if (at == list.by_host_name.end()) {
            fresh.push_back(std::move(f));
            continue;
        }
        update(list.slots[at->second], std::move(f.entry));
        listed[at->second] = true;
    }
    for (size_t i = list.is_root ? 0 : 2; i < list.slots.size(); ++i) {
        list.slots[i].deleted = !listed[i];
    }
    // New host names are appended in byte order, named against every name given before.
    std::sort(fresh.begin(), fresh.end(),
              [](const Found& a, const Found& b) { return a.host_name < b.host_name; });
    std::vector<std::string> fresh_names;
    fresh_names.reserve(fresh.size());
    for (const Found& f : fresh) {
        fresh_names.push_back(f.host_name);
    }
    const std::vector<std::string> dos_names = add_dos_names(list.names, fresh_names);
    for (size_t i = 0; i < fresh.size(); ++i) {
        const auto position = static_cast<uint32_t>(list.slots.size());
        fresh[i].entry.name = dos_names[i];
        list.by_host_name.emplace(fresh[i].host_name, position);
        list.by_dos_name.emplace(dos_names[i], position);
        list.slots.push_back(DirSlot{std::move(fresh[i].entry), false});
        list.host_names.push_back(std::move(fresh[i].host_name));
    }
    return error_none;
}

// The list of the folder open on fd, made and read when the drive has none yet.
uint16_t HostDrive::list_of(int fd, const std::vector<std::string>& route, uint32_t& number,
                            bool& read_now) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return error_general_failure;
    }
    const FileId id{st.st_dev, st.st_ino};
    read_now = false;
    if (const auto known = numbers_.find(id); known != numbers_.end()) {
        number = known->second;
        DirList& list = lists_[number];
        if (!list.is_root) {
            list.route = route;
        }
        return error_none;
    }
    DirList list;
    list.id = id;
    list.is_root = id == root_id_;
    list.route = list.is_root ? std::vector<std::string>{} : route;
    if (const uint16_t error = read_list(list, fd)) {
        return error;
    }
    number = static_cast<uint32_t>(lists_.size());
    lists_.push_back(std::move(list));
    numbers_.emplace(id, number);
    read_now = true;
    return error_none;
}

// Whether the file of a place is on the host (again): its entry brought up to date, or the
// place marked deleted.
bool HostDrive::still_there(DirList& list, int fd, uint32_t position) const {
    DirEntry e;
    if (!show(fd, list.host_names[position], e)) {
        list.slots[position].deleted = true;
        return false;
    }
    update(list.slots[position], std::move(e));
    return true;
}

// The place of the entry whose host name is `host_name` (the host is asked directly); the
// folder is read afresh when the list does not hold it yet.
uint16_t HostDrive::place_of(DirList& list, int fd, std::string_view host_name,
                             uint32_t& position) {
    DirEntry e;
    if (!show(fd, host_name, e)) {
        return error_file_not_found;
    }
    auto at = list.by_host_name.find(std::string(host_name));
    if (at == list.by_host_name.end()) {
        if (const uint16_t error = read_list(list, fd)) {
            return error;
        }
        at = list.by_host_name.find(std::string(host_name));
        if (at == list.by_host_name.end()) {
            return error_file_not_found;
        }
    }
    update(list.slots[at->second], std::move(e));
    position = at->second;
    return error_none;
}

// The place that `name` names in a list: "." and ".."; a DOS name exactly as the folder has
// given it, which stays that entry's for the drive's life even when a host file spelt the same
// appears later (so a name a search handed out leads back to its entry, or to none once that
// went); else the exact host name; else the DOS name typed in any case. A name the list does
// not hold has the folder read afresh once.
uint16_t HostDrive::lookup(DirList& list, int fd, std::string_view name, uint32_t& position) {
    if (name == "." || name == "..") {
        if (list.is_root) {
            return error_file_not_found;
        }
        position = name == "." ? 0 : 1;
        return error_none;
    }
    auto named = list.by_dos_name.find(std::string(name));
    if (named == list.by_dos_name.end()) {
        const uint16_t error = place_of(list, fd, name, position);
        if (error != error_file_not_found) {
            return error;
        }
        // "." and ".." are in no list by DOS name: "..." would otherwise be ".." with its
        // trailing dot dropped, and lead above the drive's root.
        const std::string key = dos_name_key(name);
        named = list.by_dos_name.find(key);
        if (named == list.by_dos_name.end()) {
            if (const uint16_t read_error = read_list(list, fd)) {
                return read_error;
            }
            named = list.by_dos_name.find(key);
            if (named == list.by_dos_name.end()) {
                return error_file_not_found;
            }
        }
    }
    if (!still_there(list, fd, named->second)) {
        return error_file_not_found;
    }
    position = named->second;
    return error_none;
}

// The number of the list of the folder open on fd, when the drive has listed it.
bool HostDrive::listed(int fd, uint32_t& number) const {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return false;
    }
    const auto known = numbers_.find(FileId{st.st_dev, st.st_ino});
    if (known == numbers_.end()) {
        return false;
    }
    number = known->second;
    return true;
}

// Goes from the folder on fd into its folder `host_name`, a link only when the folder it leads
// to lies inside the root (checked once open). False, fd unchanged, when there is none.
bool HostDrive::descend(HostFd& fd, std::vector<std::string>& route,
                        const std::string& host_name) const {
    struct stat st {};
    if (!plain_host_name(host_name) ||
        fstatat(fd.get(), host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))) {
        return false;
    }
    const bool link = S_ISLNK(st.st_mode);
    HostFd next(
        openat(fd.get(), host_name.c_str(), link ? host_dir_flags : host_dir_flags | O_NOFOLLOW));
    if (!next.valid() || (link && !dir_inside_root(next.get()))) {
        return false;
    }
    fd = std::move(next);
    route.push_back(host_name);
    return true;
}

// Opens directory `dir`, each part as lookup takes a name, or simply by its host name in a
// folder not listed yet. route: the host names taken.
uint16_t HostDrive::open_dir(PathParts dir, HostFd& fd, std::vector<std::string>& route) {
    route.clear();
    fd = HostFd(openat(root_fd_.get(), ".", host_dir_flags));
    if (!fd.valid()) {
        return error_from_errno(errno, error_path_not_found);
    }
    for (const std::string& part : dir) {
        if (part == "." || part == "..") {
            return error_path_not_found; // the machine applies these; here they would escape
        }
        // A folder the drive has not listed has shown no names yet: the host's is the name.
        uint32_t number = 0;
        const bool known = listed(fd.get(), number);
        if (!known && descend(fd, route, part)) {
            continue;
        }
        bool read_now = false;
        if (!known) {
            if (const uint16_t error = list_of(fd.get(), route, number, read_now)) {
                return error;
            }
        }
        DirList& list = lists_[number];
        uint32_t position = 0;
        const uint16_t error = lookup(list, fd.get(), part, position);
        if (error == error_file_not_found ||
            (error == error_none && (list.slots[position].entry.attr & attr_directory) == 0)) {
            return error_path_not_found;
        }
        if (error != error_none) {
            return error;
        }
        if (!descend(fd, route, list.host_names[position])) {
            return error_path_not_found;
        }
    }
    return error_none;
}

// Opens directory `dir` and gives its list's number; the folder stays open for what follows.
uint16_t HostDrive::reach(PathParts dir, HostFd& fd, uint32_t& number) {
    std::vector<std::string> route;
    if (const uint16_t error = open_dir(dir, fd, route)) {
        return error;
    }
    bool read_now = false;
    return list_of(fd.get(), route, number, read_now);
}

void HostDrive::keep_open(uint32_t number, HostFd fd) {
    open_number_ = number;
    open_fd_ = std::move(fd);
}

// The folder of list `number`, open: the one kept open, or reached again by its route.
int HostDrive::reopen(uint32_t number) {
    if (open_fd_.valid() && open_number_ == number) {
        return open_fd_.get();
    }
    const DirList& list = lists_[number];
    const std::vector<std::string> way = list.route;
    HostFd fd;
    std::vector<std::string> route;
    struct stat st {};
    if (open_dir(way, fd, route) != error_none || fstat(fd.get(), &st) != 0 ||
        FileId{st.st_dev, st.st_ino} != list.id) {
        return -1;
    }
    keep_open(number, std::move(fd));
    return open_fd_.get();
}

std::string HostDrive::host_path_of(const std::vector<std::string>& route) const {
    std::string path = root_;
    for (const std::string& part : route) {
        if (path.back() != '/') {
            path += '/';
        }
        path += part;
    }
    return path;
}

uint16_t HostDrive::list_dir(PathParts dir, uint32_t& number) {
    HostFd fd;
    std::vector<std::string> route;
    if (const uint16_t error = open_dir(dir, fd, route)) {
        return error;
    }
    bool read_now = false;
    if (const uint16_t error = list_of(fd.get(), route, number, read_now)) {
        return error;
    }
    if (!read_now) {
        if (const uint16_t error = read_list(lists_[number], fd.get())) {
            return error;
        }
    }
    keep_open(number, std::move(fd));
    return error_none;
}

// Opens directory `dir` and finds the place that `name` names there; the folder stays open
// on fd.
uint16_t HostDrive::find_place(PathParts dir, std::string_view name, HostFd& fd, uint32_t& number,
                               uint32_t& position) {
    if (const uint16_t error = reach(dir, fd, number)) {
        return error;
    }
    return lookup(lists_[number], fd.get(), name, position);
}

uint16_t HostDrive::locate(PathParts dir, std::string_view name, uint32_t& number,
                           uint32_t& position) {
    HostFd fd;
    if (const uint16_t error = find_place(dir, name, fd, number, position)) {
        return error;
    }
    keep_open(number, std::move(fd));
    return error_none;
}

std::span<const DirSlot> HostDrive::entries(uint32_t number) {
    if (number >= lists_.size()) {
        return {};
    }
    return lists_[number].slots;
}

uint16_t HostDrive::refresh_entry(uint32_t number, uint32_t position) {
    if (number >= lists_.size() || position >= lists_[number].slots.size()) {
        return error_file_not_found;
    }
    DirList& list = lists_[number];
    DirSlot& slot = list.slots[position];
    if (slot.deleted) {
        return error_file_not_found;
    }
    if (!list.is_root && position < 2) {
        return error_none;
    }
    const int fd = reopen(number);
    if (fd < 0) {
        slot.deleted = true;
        return error_file_not_found;
    }
    return still_there(list, fd, position) ? error_none : error_file_not_found;
}

uint16_t HostDrive::remove_file(PathParts path) {
    if (path.empty()) {
        return error_access_denied;
    }
    HostFd fd;
    uint32_t number = 0;
    uint32_t position = 0;
    if (const uint16_t error =
            find_place(path.first(path.size() - 1), path.back(), fd, number, position)) {
        return error;
    }
    DirList& list = lists_[number];
    if ((list.slots[position].entry.attr & (attr_directory | attr_read_only)) != 0) {
        return error_access_denied;
    }
    if (unlinkat(fd.get(), list.host_names[position].c_str(), 0) != 0) {
        return error_from_errno(errno, error_file_not_found);
    }
    list.slots[position].deleted = true;
    return error_none;
}

uint16_t HostDrive::disk_space(DiskSpace& space) {
    struct statvfs vfs {};
    if (fstatvfs(root_fd_.get(), &vfs) != 0) {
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
    HostFd fd;
    uint32_t number = 0;
    uint32_t position = 0;
    if (const uint16_t error =
            find_place(path.first(path.size() - 1), path.back(), fd, number, position)) {
        return error;
    }
    DirList& list = lists_[number];
    if ((list.slots[position].entry.attr & attr_directory) != 0) {
        return error_file_not_found;
    }
    std::vector<std::string> route = list.route;
    route.push_back(list.host_names[position]);
    host_path = host_path_of(route);
    return error_none;
}

uint16_t HostDrive::folder_id(PathParts dir, dev_t& dev, ino_t& ino) {
    HostFd fd;
    std::vector<std::string> route;
    struct stat st {};
    if (const uint16_t error = open_dir(dir, fd, route)) {
        return error;
    }
    if (fstat(fd.get(), &st) != 0) {
        return error_general_failure;
    }
    dev = st.st_dev;
    ino = st.st_ino;
    return error_none;
}

uint16_t HostDrive::host_dir(PathParts dir, std::string& host_path) {
    HostFd fd;
    std::vector<std::string> route;
    if (const uint16_t error = open_dir(dir, fd, route)) {
        return error;
    }
    host_path = host_path_of(route);
    return error_none;
}

uint16_t HostDrive::dos_names_of(PathParts dir, PathParts host_names,
                                 std::vector<std::string>& dos_names) {
    dos_names.clear();
    HostFd fd;
    std::vector<std::string> route;
    if (const uint16_t error = open_dir(dir, fd, route)) {
        return error;
    }
    for (size_t i = 0; i < host_names.size(); ++i) {
        uint32_t number = 0;
        uint32_t position = 0;
        bool read_now = false;
        if (const uint16_t error = list_of(fd.get(), route, number, read_now)) {
            return error;
        }
        DirList& list = lists_[number];
        if (const uint16_t error = place_of(list, fd.get(), host_names[i], position)) {
            return error;
        }
        dos_names.push_back(list.slots[position].entry.name);
        if (i + 1 < host_names.size() && !descend(fd, route, host_names[i])) {
            return error_file_not_found;
        }
    }
    return error_none;
}

} // namespace dos
