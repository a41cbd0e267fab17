// Host folders as DOS drives.
#include "dos/host_drive.h"

#include "dos/errors.h"

#include "host/same_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <span>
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

// The parts of a link's text, empty ones (doubled or trailing slashes) left out.
std::vector<std::string> link_parts(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

bool is_dots(const std::string& part) {
    return part == "." || part == "..";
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
    folders_.push_back(Folder{root_id_, no_folder, "", no_folder});
    folder_numbers_.emplace(root_id_, 0);
}

// ---- Walking through host folders by descriptor.

HostDrive::Walk HostDrive::at_root() const {
    Walk w;
    w.fd = HostFd(fcntl(root_fd_.get(), F_DUPFD_CLOEXEC, 0));
    w.folder = 0;
    return w;
}

// A walk that goes on from where w stands and leaves w as it is.
HostDrive::Walk HostDrive::branch(const Walk& w) const {
    Walk b;
    b.fd = HostFd(fcntl(w.fd.get(), F_DUPFD_CLOEXEC, 0));
    b.folder = w.folder;
    b.links = w.links;
    return b;
}

// The folder with this id, entered from `parent` by `host_name`: where it is from now on.
uint32_t HostDrive::folder_for(const FileId& id, uint32_t parent, const std::string& host_name) {
    if (id == root_id_) {
        return 0;
    }
    const auto [at, fresh] =
        folder_numbers_.try_emplace(id, static_cast<uint32_t>(folders_.size()));
    if (fresh) {
        folders_.push_back(Folder{id, no_folder, {}, no_folder});
    }
    Folder& f = folders_[at->second];
    f.parent = parent;
    f.host_name = host_name;
    return at->second;
}

bool HostDrive::to_host_root(Walk& w) const {
    HostFd fd(open("/", host_dir_flags));
    struct stat st {};
    if (!fd.valid() || fstat(fd.get(), &st) != 0) {
        return false;
    }
    w.fd = std::move(fd);
    w.folder = FileId{st.st_dev, st.st_ino} == root_id_ ? 0 : no_folder;
    return true;
}

// ".." from where w stands: inside the root, the folder it was entered from, once the host
// confirms that this is its parent (it was not moved meanwhile).
bool HostDrive::up(Walk& w) const {
    HostFd parent(openat(w.fd.get(), "..", host_dir_flags));
    struct stat st {};
    if (!parent.valid() || fstat(parent.get(), &st) != 0) {
        return false;
    }
    const FileId id{st.st_dev, st.st_ino};
    uint32_t folder = no_folder;
    if (id == root_id_) {
        folder = 0;
    } else if (w.folder != no_folder && w.folder != 0) {
        const uint32_t above = folders_[w.folder].parent;
        if (above == no_folder || folders_[above].id != id) {
            return false;
        }
        folder = above;
    }
    w.fd = std::move(parent);
    w.folder = folder;
    return true;
}

// w goes into the folder r reached from where w stands.
bool HostDrive::into(Walk& w, Reached& r) {
    if (!S_ISDIR(r.st.st_mode)) {
        return false;
    }
    if (r.name.empty()) {
        return true; // the chain ended at w's own folder
    }
    const FileId id{r.st.st_dev, r.st.st_ino};
    uint32_t folder = no_folder;
    if (id == root_id_) {
        folder = 0;
    } else if (w.folder != no_folder) {
        folder = folder_for(id, w.folder, r.name);
    }
    w.fd = std::move(r.fd);
    w.folder = folder;
    return true;
}

// While r is a link: w goes where the link's text leads, part by part from where w stands
// (from the host's root for a text that starts with "/"), and r becomes what its last part
// names there. False for a dangling link, one past the limit, or a folder part that is none.
bool HostDrive::follow(Walk& w, Reached& r) {
    while (S_ISLNK(r.st.st_mode)) {
        if (++w.links > max_link_hops) {
            return false;
        }
        const std::string text = read_link(r.fd.get(), "");
        if (text.empty() || (text.front() == '/' && !to_host_root(w))) {
            return false;
        }
        const std::vector<std::string> parts = link_parts(text);
        const bool names_folder = text.back() == '/' || parts.empty() || is_dots(parts.back());
        const size_t walked = names_folder ? parts.size() : parts.size() - 1;
        for (size_t i = 0; i < walked; ++i) {
            if (!enter(w, parts[i], false)) {
                return false;
            }
        }
        if (names_folder) {
            r.fd.reset();
            r.name.clear();
            return fstat(w.fd.get(), &r.st) == 0 && S_ISDIR(r.st.st_mode);
        }
        r.name = parts.back();
        r.fd = HostFd(openat(w.fd.get(), r.name.c_str(), host_entry_flags));
        if (!r.fd.valid() || fstat(r.fd.get(), &r.st) != 0) {
            return false;
        }
    }
    return true;
}

// w goes into its folder's entry `name`, a folder or a link whose chain ends at one ("." and
// ".." as the host takes them); with stay_inside, only to a folder inside the root. False,
// w as it was, when it cannot (w's links count all the same when they went past the limit).
bool HostDrive::enter(Walk& w, const std::string& name, bool stay_inside) {
    if (name == ".") {
        return true;
    }
    if (name == "..") {
        return !stay_inside && up(w);
    }
    if (!plain_host_name(name)) {
        return false;
    }
    Reached r;
    r.name = name;
    r.fd = HostFd(openat(w.fd.get(), name.c_str(), host_dir_flags | O_NOFOLLOW));
    if (r.fd.valid()) {
        return fstat(r.fd.get(), &r.st) == 0 && into(w, r);
    }
    if (errno != ENOTDIR && errno != ELOOP) {
        return false;
    }
    r.fd = HostFd(openat(w.fd.get(), name.c_str(), host_entry_flags));
    if (!r.fd.valid() || fstat(r.fd.get(), &r.st) != 0 || !S_ISLNK(r.st.st_mode)) {
        return false;
    }
    Walk b = branch(w);
    if (!b.fd.valid() || !follow(b, r) || !into(b, r) || (stay_inside && b.folder == no_folder)) {
        if (b.links > max_link_hops) {
            w.links = b.links;
        }
        return false;
    }
    w = std::move(b);
    return true;
}

// The entry `host_name` of the folder `at` stands in, as it shows on this drive: r holds its
// status, taken in one look (fstatat without following it) or, for a link, from a descriptor
// on what the link's chain ends at, which `where` (a walk of its own) then stands beside. 0;
// 2 when it does not show (missing, dangling, outside the root, neither file nor folder); 3
// when its chain went past the limit of links.
uint16_t HostDrive::reach_entry(const Walk& at, std::string_view host_name, Walk& where,
                                Reached& r) {
    if (!plain_host_name(host_name)) {
        return error_file_not_found;
    }
    r.name = host_name;
    if (fstatat(at.fd.get(), r.name.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) != 0) {
        return error_file_not_found;
    }
    bool inside = at.folder != no_folder;
    if (S_ISLNK(r.st.st_mode)) {
        r.fd = HostFd(openat(at.fd.get(), r.name.c_str(), host_entry_flags));
        where = branch(at);
        if (!r.fd.valid() || fstat(r.fd.get(), &r.st) != 0 || !where.fd.valid()) {
            return error_file_not_found;
        }
        if (!follow(where, r)) {
            return where.links > max_link_hops ? error_path_not_found : error_file_not_found;
        }
        // A file lies where its chain leaves it; a folder is inside when it is the root too.
        inside = where.folder != no_folder ||
                 (S_ISDIR(r.st.st_mode) && FileId{r.st.st_dev, r.st.st_ino} == root_id_);
    }
    if (!inside || (!S_ISDIR(r.st.st_mode) && !S_ISREG(r.st.st_mode))) {
        return error_file_not_found;
    }
    return error_none;
}

// Whether the entry `host_name` of the folder `at` stands in shows here, and as what: 0, or
// reach_entry's error.
uint16_t HostDrive::show(const Walk& at, std::string_view host_name, DirEntry& entry) {
    Walk where;
    Reached r;
    if (const uint16_t error = reach_entry(at, host_name, where, r)) {
        return error;
    }
    entry = entry_of(r.st);
    return error_none;
}

// The host names from the root to `folder`, as the walks last found it.
bool HostDrive::route_of(uint32_t folder, std::vector<std::string>& route) const {
    route.clear();
    for (uint32_t f = folder; f != 0; f = folders_[f].parent) {
        if (f == no_folder || route.size() >= folders_.size()) {
            return false;
        }
        route.push_back(folders_[f].host_name);
    }
    std::reverse(route.begin(), route.end());
    return true;
}

// ---- Entry lists.

// What a listing needs of an entry: whether it shows, and as a file or a folder, from the type
// the host's listing gives where it gives one. Its size, time and read-only bit are looked up
// when it is handed out (refresh_entry, lookup), not for every entry of a folder read.
bool HostDrive::glance(const Walk& at, unsigned char type, std::string_view host_name,
                       DirEntry& entry) {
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
        return show(at, host_name, entry) == error_none;
    default:
        return false;
    }
}

uint16_t HostDrive::read_list(DirList& list, const Walk& at) {
    if (!list.is_root) {
        struct stat st {};
        if (fstat(at.fd.get(), &st) != 0) {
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
    const int read_fd = openat(at.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (read_fd < 0) {
        const uint16_t error = error_from_errno(errno, error_path_not_found);
        if (error == error_access_denied) {
            list.readable = false; // searched, never read: what is named in it is known
        }
        return error;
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
        if (glance(at, d->d_type, f.host_name, f.entry)) {
            found.push_back(std::move(f));
        }
    }
    closedir(dir);
    if (read_error != 0) {
        return error_general_failure;
    }
    list.readable = true;

    // Places whose host name is listed stay as they are, or come back; the others are gone.
    std::vector<bool> listed(list.slots.size(), false);
    std::vector<Found> fresh;
    for (Found& f : found) {
        const auto at_name = list.by_host_name.find(f.host_name);
        if (at_name == list.by_host_name.end()) {
            fresh.push_back(std::move(f));
            continue;
        }
        update(list.slots[at_name->second], std::move(f.entry));
        listed[at_name->second] = true;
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

// The list of the folder w stands in, made and read when the drive has none yet. A folder that
// may not be read gets a list all the same, of what is named in it.
uint16_t HostDrive::list_of(const Walk& w, uint32_t& number, bool& read_now) {
    struct stat st {};
    read_now = false;
    if (w.folder == no_folder) {
        return error_path_not_found;
    }
    if (fstat(w.fd.get(), &st) != 0) {
        return error_general_failure;
    }
    const FileId id{st.st_dev, st.st_ino};
    if (const uint32_t known = folders_[w.folder].list;
        known != no_folder && lists_[known].id == id) {
        number = known;
        return error_none;
    }
    DirList list;
    list.id = id;
    list.folder = w.folder;
    list.is_root = w.folder == 0;
    if (const uint16_t error = read_list(list, w); error != error_none && list.readable) {
        return error;
    }
    number = static_cast<uint32_t>(lists_.size());
    lists_.push_back(std::move(list));
    folders_[w.folder].list = number;
    read_now = true;
    return error_none;
}

// Whether the file of a place is on the host (again): its entry brought up to date, or the
// place marked deleted. 0, 2, or 3 when the walk to it went past the limit of links.
uint16_t HostDrive::still_there(DirList& list, const Walk& at, uint32_t position) {
    DirEntry e;
    const uint16_t error = show(at, list.host_names[position], e);
    if (error == error_file_not_found) {
        list.slots[position].deleted = true;
    }
    if (error != error_none) {
        return error;
    }
    update(list.slots[position], std::move(e));
    return error_none;
}

// A host name found in a folder that may not be read, given a place of its own: only one that
// is its own DOS name, which no other place has taken.
uint16_t HostDrive::name_alone(DirList& list, std::string_view host_name, DirEntry e,
                               uint32_t& position) {
    const std::optional<std::string> fit = fit_83(host_name);
    if (!fit || list.names.taken.count(*fit) != 0) {
        return error_file_not_found;
    }
    const std::string host(host_name);
    e.name = add_dos_names(list.names, std::span<const std::string>(&host, 1)).front();
    position = static_cast<uint32_t>(list.slots.size());
    list.by_host_name.emplace(host, position);
    list.by_dos_name.emplace(e.name, position);
    list.slots.push_back(DirSlot{std::move(e), false});
    list.host_names.push_back(host);
    return error_none;
}

// The place of the entry whose host name is `host_name` (the host is asked directly, one look
// on the folder's descriptor); the folder is read afresh when the list does not hold it yet,
// and where it cannot be read the name may take a place alone.
uint16_t HostDrive::place_of(DirList& list, const Walk& at, std::string_view host_name,
                             uint32_t& position) {
    DirEntry e;
    if (const uint16_t error = show(at, host_name, e)) {
        return error;
    }
    auto named = list.by_host_name.find(std::string(host_name));
    if (named == list.by_host_name.end()) {
        const uint16_t error = read_list(list, at);
        if (!list.readable) {
            return name_alone(list, host_name, std::move(e), position);
        }
        if (error != error_none) {
            return error;
        }
        named = list.by_host_name.find(std::string(host_name));
        if (named == list.by_host_name.end()) {
            return error_file_not_found;
        }
    }
    update(list.slots[named->second], std::move(e));
    position = named->second;
    return error_none;
}

// The place that `name` names in a list: "." and ".."; a DOS name exactly as the folder has
// given it, which stays that entry's for the drive's life even when a host file spelt the same
// appears later (so a name a search handed out leads back to its entry, or to none once that
// went); else the exact host name; else the DOS name typed in any case. A name the list does
// not hold has the folder read afresh once (where it may be read).
uint16_t HostDrive::lookup(DirList& list, const Walk& at, std::string_view name,
                           uint32_t& position) {
    if (name == "." || name == "..") {
        if (list.is_root) {
            return error_file_not_found;
        }
        position = name == "." ? 0 : 1;
        return error_none;
    }
    auto named = list.by_dos_name.find(std::string(name));
    if (named == list.by_dos_name.end()) {
        const uint16_t error = place_of(list, at, name, position);
        if (error != error_file_not_found) {
            return error;
        }
        // "." and ".." are in no list by DOS name: "..." would otherwise be ".." with its
        // trailing dot dropped, and lead above the drive's root.
        const std::string key = dos_name_key(name);
        named = list.by_dos_name.find(key);
        if (named == list.by_dos_name.end()) {
            if (const uint16_t read_error = read_list(list, at); read_error != error_none) {
                return list.readable ? read_error : error_file_not_found;
            }
            named = list.by_dos_name.find(key);
            if (named == list.by_dos_name.end()) {
                return error_file_not_found;
            }
        }
    }
    if (const uint16_t error = still_there(list, at, named->second)) {
        return error;
    }
    position = named->second;
    return error_none;
}

// Opens directory `dir`, each part as lookup takes a name, or simply by its host name in a
// folder not listed yet; every folder on the way lies inside the root.
uint16_t HostDrive::open_dir(PathParts dir, Walk& w) {
    w = at_root();
    if (!w.fd.valid()) {
        return error_from_errno(errno, error_path_not_found);
    }
    for (const std::string& part : dir) {
        if (part == "." || part == "..") {
            return error_path_not_found; // the machine applies these; here they would escape
        }
        // A folder the drive has not listed has shown no names yet: the host's is the name.
        uint32_t number = folders_[w.folder].list;
        if (number == no_folder && enter(w, part, true)) {
            continue;
        }
        if (w.links > max_link_hops) {
            return error_path_not_found;
        }
        bool read_now = false;
        if (number == no_folder) {
            if (const uint16_t error = list_of(w, number, read_now)) {
                return error;
            }
        }
        DirList& list = lists_[number];
        uint32_t position = 0;
        const uint16_t error = lookup(list, w, part, position);
        if (error == error_file_not_found ||
            (error == error_none && (list.slots[position].entry.attr & attr_directory) == 0)) {
            return error_path_not_found;
        }
        if (error != error_none) {
            return error;
        }
        if (!enter(w, list.host_names[position], true)) {
            return error_path_not_found;
        }
    }
    return error_none;
}

// Opens directory `dir` and gives its list's number; the folder stays open for what follows.
uint16_t HostDrive::reach(PathParts dir, Walk& w, uint32_t& number) {
    if (const uint16_t error = open_dir(dir, w)) {
        return error;
    }
    bool read_now = false;
    return list_of(w, number, read_now);
}

void HostDrive::keep_open(uint32_t number, Walk w) {
    open_number_ = number;
    open_walk_ = std::move(w);
}

// The folder of list `number`, open: the one kept open, or reached again from the root by its
// host names, no link followed, and checked to be that folder still.
const HostDrive::Walk* HostDrive::reopen(uint32_t number) {
    if (open_walk_.fd.valid() && open_number_ == number) {
        return &open_walk_;
    }
    const DirList& list = lists_[number];
    std::vector<std::string> route;
    if (!route_of(list.folder, route)) {
        return nullptr;
    }
    Walk w = at_root();
    for (const std::string& name : route) {
        if (!w.fd.valid()) {
            return nullptr;
        }
        w.fd = HostFd(openat(w.fd.get(), name.c_str(), host_dir_flags | O_NOFOLLOW));
    }
    struct stat st {};
    if (!w.fd.valid() || fstat(w.fd.get(), &st) != 0 || FileId{st.st_dev, st.st_ino} != list.id) {
        return nullptr;
    }
    w.folder = list.folder;
    keep_open(number, std::move(w));
    return &open_walk_;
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
    Walk w;
    if (const uint16_t error = open_dir(dir, w)) {
        return error;
    }
    bool read_now = false;
    if (const uint16_t error = list_of(w, number, read_now)) {
        return error;
    }
    if (!read_now) {
        if (const uint16_t error = read_list(lists_[number], w)) {
            return error;
        }
    } else if (!lists_[number].readable) {
        return error_access_denied;
    }
    keep_open(number, std::move(w));
    return error_none;
}

uint16_t HostDrive::check_dir(PathParts dir) {
    Walk w;
    return open_dir(dir, w);
}

// Opens directory `dir` and finds the place that `name` names there; the folder stays open
// in w.
uint16_t HostDrive::find_place(PathParts dir, std::string_view name, Walk& w, uint32_t& number,
                               uint32_t& position) {
    if (const uint16_t error = reach(dir, w, number)) {
        return error;
    }
    return lookup(lists_[number], w, name, position);
}

// The place the last part of `path` (not empty) names in the folder its other parts name.
uint16_t HostDrive::find_path_place(PathParts path, Walk& w, uint32_t& number, uint32_t& position) {
    return find_place(path.first(path.size() - 1), path.back(), w, number, position);
}

uint16_t HostDrive::locate(PathParts dir, std::string_view name, uint32_t& number,
                           uint32_t& position) {
    Walk w;
    if (const uint16_t error = find_place(dir, name, w, number, position)) {
        return error;
    }
    keep_open(number, std::move(w));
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
    const Walk* at = reopen(number);
    if (at == nullptr) {
        slot.deleted = true;
        return error_file_not_found;
    }
    return still_there(list, *at, position) == error_none ? error_none : error_file_not_found;
}

uint16_t HostDrive::remove_file(PathParts path) {
    if (path.empty()) {
        return error_access_denied;
    }
    Walk w;
    uint32_t number = 0;
    uint32_t position = 0;
    if (const uint16_t error = find_path_place(path, w, number, position)) {
        return error;
    }
    DirList& list = lists_[number];
    if ((list.slots[position].entry.attr & (attr_directory | attr_read_only)) != 0) {
        return error_access_denied;
    }
    if (unlinkat(w.fd.get(), list.host_names[position].c_str(), 0) != 0) {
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

// The file is opened where the lookup found it: the chain of a link is followed once, by
// descriptor, and the file opened for reading is checked to be the one it ended at.
uint16_t HostDrive::open_file(PathParts path, HostFd& file, std::string& host_name) {
    if (path.empty()) {
        return error_file_not_found;
    }
    Walk w;
    uint32_t number = 0;
    uint32_t position = 0;
    if (const uint16_t error = find_path_place(path, w, number, position)) {
        return error;
    }
    const DirList& list = lists_[number];
    if ((list.slots[position].entry.attr & attr_directory) != 0) {
        return error_file_not_found;
    }
    Walk where;
    Reached r;
    if (const uint16_t error = reach_entry(w, list.host_names[position], where, r)) {
        return error;
    }
    if (!S_ISREG(r.st.st_mode)) {
        return error_file_not_found;
    }
    const Walk& in = where.fd.valid() ? where : w;
    HostFd fd(openat(in.fd.get(), r.name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return errno == EACCES || errno == EPERM ? error_access_denied : error_file_not_found;
    }
    struct stat st {};
    const int flags = fcntl(fd.get(), F_GETFL);
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !host::same_inode(st, r.st) ||
        flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return error_file_not_found; // swapped meanwhile: not the file that was looked up
    }
    file = std::move(fd);
    host_name = list.host_names[position];
    keep_open(number, std::move(w));
    return error_none;
}

uint16_t HostDrive::host_name_of(PathParts path, std::string& host_name) {
    if (path.empty()) {
        return error_file_not_found;
    }
    Walk w;
    uint32_t number = 0;
    uint32_t position = 0;
    if (const uint16_t error = find_path_place(path, w, number, position)) {
        return error;
    }
    host_name = lists_[number].host_names[position];
    return error_none;
}

uint16_t HostDrive::folder_id(PathParts dir, dev_t& dev, ino_t& ino) {
    Walk w;
    struct stat st {};
    if (const uint16_t error = open_dir(dir, w)) {
        return error;
    }
    if (fstat(w.fd.get(), &st) != 0) {
        return error_general_failure;
    }
    dev = st.st_dev;
    ino = st.st_ino;
    return error_none;
}

uint16_t HostDrive::host_dir(PathParts dir, std::string& host_path) {
    Walk w;
    if (const uint16_t error = open_dir(dir, w)) {
        return error;
    }
    std::vector<std::string> route;
    if (!route_of(w.folder, route)) {
        return error_path_not_found;
    }
    host_path = host_path_of(route);
    return error_none;
}

uint16_t HostDrive::dos_names_of(PathParts dir, PathParts host_names,
                                 std::vector<std::string>& dos_names) {
    dos_names.clear();
    Walk w;
    if (const uint16_t error = open_dir(dir, w)) {
        return error;
    }
    for (size_t i = 0; i < host_names.size(); ++i) {
        uint32_t number = 0;
        uint32_t position = 0;
        bool read_now = false;
        if (const uint16_t error = list_of(w, number, read_now)) {
            return error;
        }
        DirList& list = lists_[number];
        if (const uint16_t error = place_of(list, w, host_names[i], position)) {
            return error == error_path_not_found ? error_file_not_found : error;
        }
        dos_names.push_back(list.slots[position].entry.name);
        if (i + 1 < host_names.size() && !enter(w, host_names[i], true)) {
            return error_file_not_found;
        }
    }
    return error_none;
}

} // namespace dos
