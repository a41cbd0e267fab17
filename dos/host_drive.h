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
// up on the host first, so a file that went meanwhile is passed over. A folder that may be
// searched but not read has a list of what was named in it: an exact host name that needs no
// short name (it fits 8.3 and its upper-cased form is free there) is found all the same.
//
// A name is looked up as a DOS name exactly as the folder has given it first: such a name is
// its entry's for the drive's life, so a name handed out leads back to that entry (or, once it
// went, to none) even when a host file spelt like it appears later. Then as the exact host
// name, then as a DOS name in any case.
//
// Walks. Folders are reached part by part through open descriptors, so a folder of any depth
// works, even below a host path longer than the host's limit for one. Every fact of an entry
// (its kind, size, times, mode, and whether a link stays inside the mounted folder) comes
// from one descriptor opened on it without following it (O_PATH | O_NOFOLLOW), or on what its
// link's chain ends at, never from a second lookup by name. A link's text is followed part by
// part from where the walk stands, ".." to the folder the walk came from (checked to be the
// host's own parent of it), so a walk costs time linear in the length of the path and of the
// links' texts; at most 40 links are followed in one DOS path (then it is error 3, as the host
// gives ELOOP).
#pragma once

#include "dos/drive.h"
#include "dos/host_fd.h"
#include "dos/names.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <compare>
#include <cstdint>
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
    uint16_t check_dir(PathParts dir) override;
    uint16_t locate(PathParts dir, std::string_view name, uint32_t& number,
                    uint32_t& position) override;
    std::span<const DirSlot> entries(uint32_t number) override;
    uint16_t refresh_entry(uint32_t number, uint32_t position) override;
    uint16_t remove_file(PathParts path) override;
    uint16_t disk_space(DiskSpace& space) override;
    uint16_t open_file(PathParts path, HostFd& file, std::string& host_name) override;

    const std::string& host_root() const { return root_; }

    // The host path that dir leads to, or a DOS error (3 when it is not a folder here). For
    // checks and messages: the drive itself never reaches a file by such text.
    uint16_t host_dir(PathParts dir, std::string& host_path);
    // The host name of the entry (file or folder) that `path` names: 2 when none, 3 when its
    // directory is not a folder here.
    uint16_t host_name_of(PathParts path, std::string& host_name);
    // The host folder that dir leads to, as its device and inode numbers.
    uint16_t folder_id(PathParts dir, dev_t& dev, ino_t& ino);
    // The DOS names of a route of host names that starts in directory `dir`: each the name of
    // its entry in the folder the ones before it lead to. 2 when one does not show here (or one
    // before the last is no folder), 3 when dir is not a folder.
    uint16_t dos_names_of(PathParts dir, PathParts host_names, std::vector<std::string>& dos_names);

  private:
    static constexpr uint32_t no_folder = UINT32_MAX;

    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
        auto operator<=>(const FileId&) const = default;
    };
    // A host folder inside the root that a walk went through, and where it was then: the
    // folders form a tree from the root (0), so a walk goes up without a lookup by name and the
    // way to any folder is known without keeping it for each.
    struct Folder {
        FileId id;
        uint32_t parent = no_folder; // none for the root
        std::string host_name;       // its name in its parent
        uint32_t list = no_folder;   // its entry list, once it has one
    };
    // Where a walk stands: the folder open, whether (and where) it is inside the root, and the
    // links followed on the way.
    struct Walk {
        HostFd fd;
        uint32_t folder = no_folder; // none: outside the root
        int links = 0;
    };
    // What a name reached, its links followed: open without following it, its status from
    // that descriptor, and its name in the folder the walk then stands in ("" when the chain
    // ended at that folder itself).
    struct Reached {
        HostFd fd;
        struct stat st {};
        std::string name;
    };
    // A listed folder: its places and the host name behind each.
    struct DirList {
        FileId id;
        uint32_t folder = 0;
        bool is_root = false;
        bool readable = true; // false: only what was named in it is known
        std::vector<DirSlot> slots;
        std::vector<std::string> host_names; // of each place; "." and ".." for those two
        std::unordered_map<std::string, uint32_t> by_host_name;
        std::unordered_map<std::string, uint32_t> by_dos_name;
        DosNameTable names;
    };

    // Walking.
    Walk at_root() const;
    Walk branch(const Walk& w) const;
    uint32_t folder_for(const FileId& id, uint32_t parent, const std::string& host_name);
    bool to_host_root(Walk& w) const;
    bool up(Walk& w) const;
    bool into(Walk& w, Reached& r);
    bool follow(Walk& w, Reached& r);
    bool enter(Walk& w, const std::string& name, bool stay_inside);
    uint16_t reach_entry(const Walk& at, std::string_view host_name, Walk& where, Reached& r);
    uint16_t show(const Walk& at, std::string_view host_name, DirEntry& entry);
    bool route_of(uint32_t folder, std::vector<std::string>& route) const;

    // Lists.
    uint16_t open_dir(PathParts dir, Walk& w);
    bool glance(const Walk& at, unsigned char type, std::string_view host_name, DirEntry& entry);
    uint16_t read_list(DirList& list, const Walk& at);
    uint16_t list_of(const Walk& w, uint32_t& number, bool& read_now);
    uint16_t reach(PathParts dir, Walk& w, uint32_t& number);
    uint16_t find_place(PathParts dir, std::string_view name, Walk& w, uint32_t& number,
                        uint32_t& position);
    uint16_t find_path_place(PathParts path, Walk& w, uint32_t& number, uint32_t& position);
    uint16_t lookup(DirList& list, const Walk& at, std::string_view name, uint32_t& position);
    uint16_t still_there(DirList& list, const Walk& at, uint32_t position);
    uint16_t place_of(DirList& list, const Walk& at, std::string_view host_name,
                      uint32_t& position);
    uint16_t name_alone(DirList& list, std::string_view host_name, DirEntry e, uint32_t& position);
    const Walk* reopen(uint32_t number);
    void keep_open(uint32_t number, Walk w);
    std::string host_path_of(const std::vector<std::string>& route) const;

    std::string root_; // canonical, without a trailing slash unless it is "/"
    HostFd root_fd_;
    FileId root_id_;
    std::deque<Folder> folders_; // 0 is the root
    std::map<FileId, uint32_t> folder_numbers_;
    std::deque<DirList> lists_; // by number
    // The folder used last, kept open for the places a search hands out next.
    uint32_t open_number_ = 0;
    Walk open_walk_;
};

// DOS time and date words for a host time, in local time.
void dos_time_date(std::time_t t, uint16_t& dos_time, uint16_t& dos_date);

} // namespace dos
