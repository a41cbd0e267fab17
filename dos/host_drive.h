// A drive backed by a folder of the host, as DOSBox mounts one: the folder is the root, its
// files and folders appear under their DOS names (dos/names.h), and a part of a path may also
// give the exact host name. Only regular files and folders appear; a symbolic link appears as
// what it points at, and only when that lies inside the mounted folder, so no path leaves it.
// Attributes: folders 10h, files 20h, plus 01h (read-only) for a file its owner may not write;
// a host name starting with "." is a name like any other. A file of 2 GiB or more shows the
// size 7FFFFFFFh. Times are the host's modification times in local time, kept within DOS's
// 1980 … 2107.
//
// Each folder's entry list (dos/drive.h) is made from the host folder when the drive first
// lists it, its names given in byte order of the host names as dos/names.h says; from then on
// a host file keeps its place and its DOS name while the drive is mounted, and host files
// that appear later are appended with names of their own. A host name that comes back after
// its file went takes its old place and name again. The list is read afresh when a search
// begins there and whenever a name is not found in it; a place a search hands out is looked
// up on the host first, so a file that went meanwhile is passed over.
//
// A name is looked up as a DOS name exactly as the folder has given it first: such a name is
// its entry's for the drive's life, so a name handed out leads back to that entry (or, once it
// went, to none) even when a host file spelt like it appears later. Then as the exact host
// name, then as a DOS name in any case.
//
// Folders are reached part by part through open descriptors: a folder of any depth works, even
// below a host path longer than the host's limit for one.
#pragma once

#include "dos/drive.h"
#include "dos/host_fd.h"
#include "dos/names.h"

#include <sys/types.h>

#include <compare>
#include <ctime>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace dos {

class HostDrive final : public Drive {
  public:
    // host_folder must name an existing folder; throws std::invalid_argument otherwise.
    explicit HostDrive(const std::string& host_folder);

    uint16_t list_dir(PathParts dir, uint32_t& number) override;
    uint16_t locate(PathParts dir, std::string_view name, uint32_t& number,
                    uint32_t& position) override;
    std::span<const DirSlot> entries(uint32_t number) override;
    uint16_t refresh_entry(uint32_t number, uint32_t position) override;
    uint16_t remove_file(PathParts path) override;
    uint16_t disk_space(DiskSpace& space) override;
    uint16_t host_file(PathParts path, std::string& host_path) override;

    const std::string& host_root() const { return root_; }

    // The host path that dir leads to, or a DOS error (3 when it is not a folder here).
    uint16_t host_dir(PathParts dir, std::string& host_path);
    // The host folder that dir leads to, as its device and inode numbers.
    uint16_t folder_id(PathParts dir, dev_t& dev, ino_t& ino);
    // The DOS names of a route of host names that starts in directory `dir`: each the name of
    // its entry in the folder the ones before it lead to. 2 when one does not show here (or one
    // before the last is no folder), 3 when dir is not a folder.
    uint16_t dos_names_of(PathParts dir, PathParts host_names, std::vector<std::string>& dos_names);

  private:
    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
        auto operator<=>(const FileId&) const = default;
    };
    // A listed folder: its places and the host name behind each.
    struct DirList {
        FileId id;
        bool is_root = false;
        std::vector<std::string> route; // host names from the root, as it was last reached
        std::vector<DirSlot> slots;
        std::vector<std::string> host_names; // of each place; "." and ".." for those two
        std::unordered_map<std::string, uint32_t> by_host_name;
        std::unordered_map<std::string, uint32_t> by_dos_name;
        DosNameTable names;
    };

    uint16_t open_dir(PathParts dir, HostFd& fd, std::vector<std::string>& route);
    bool descend(HostFd& fd, std::vector<std::string>& route, const std::string& host_name) const;
    uint16_t list_of(int fd, const std::vector<std::string>& route, uint32_t& number,
                     bool& read_now);
    uint16_t reach(PathParts dir, HostFd& fd, uint32_t& number);
    uint16_t find_place(PathParts dir, std::string_view name, HostFd& fd, uint32_t& number,
                        uint32_t& position);
    uint16_t read_list(DirList& list, int fd);
    uint16_t lookup(DirList& list, int fd, std::string_view name, uint32_t& position);
    bool still_there(DirList& list, int fd, uint32_t position) const;
    uint16_t place_of(DirList& list, int fd, std::string_view host_name, uint32_t& position);
    bool listed(int fd, uint32_t& number) const;
    bool show(int dir_fd, std::string_view host_name, DirEntry& entry) const;
    bool glance(int dir_fd, unsigned char type, std::string_view host_name, DirEntry& entry) const;
    bool inside_root(int dir_fd, std::string_view name) const;
    bool dir_inside_root(int fd) const;
    int reopen(uint32_t number);
    void keep_open(uint32_t number, HostFd fd);
    std::string host_path_of(const std::vector<std::string>& route) const;

    std::string root_; // canonical, without a trailing slash unless it is "/"
    HostFd root_fd_;
    FileId root_id_;
    std::deque<DirList> lists_; // by number
    std::map<FileId, uint32_t> numbers_;
    // The folder used last, kept open for the places a search hands out next.
    uint32_t open_number_ = 0;
    HostFd open_fd_;
};

// DOS time and date words for a host time, in local time.
void dos_time_date(std::time_t t, uint16_t& dos_time, uint16_t& dos_date);

} // namespace dos
