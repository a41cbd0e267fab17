// A drive backed by a folder of the host, as DOSBox mounts one: the folder is the root, its
// files and folders appear under their DOS names (dos/names.h), and a part of a path may also
// give the exact host name. Only regular files and folders appear; a symbolic link appears as
// what it points at, and only when that lies inside the mounted folder, so no path leaves it.
// Attributes: folders 10h, files 20h, plus 02h (hidden) for a host name starting with "." and
// 01h (read-only) for a file its owner may not write. Times are the host's modification
// times in local time, kept within DOS's 1980 … 2107.
#pragma once

#include "dos/drive.h"

#include <ctime>
#include <string>

namespace dos {

class HostDrive final : public Drive {
  public:
    // host_folder must name an existing folder; throws std::invalid_argument otherwise.
    explicit HostDrive(const std::string& host_folder);

    uint16_t list_dir(PathParts dir, std::vector<DirEntry>& entries) override;
    uint16_t find_entry(PathParts dir, std::string_view name, DirEntry& entry) override;
    uint16_t remove_file(PathParts path) override;
    uint16_t disk_space(DiskSpace& space) override;
    uint16_t host_file(PathParts path, std::string& host_path) override;

    const std::string& host_root() const { return root_; }

    // The host path that dir leads to, or a DOS error (3 when it is not a folder here).
    uint16_t host_dir(PathParts dir, std::string& host_path);

  private:
    struct HostEntry {
        std::string host_name;
        DirEntry entry;
    };
    uint16_t read_dir(const std::string& host_path, bool is_root, std::vector<HostEntry>& out);
    uint16_t lookup(const std::string& host_path, bool is_root, std::string_view name,
                    HostEntry& found);
    uint16_t lookup_in(PathParts dir, std::string_view name, std::string& dir_path,
                       HostEntry& found);
    bool inside_root(const std::string& host_path) const;

    std::string root_; // canonical, without a trailing slash unless it is "/"
};

// DOS time and date words for a host time, in local time.
void dos_time_date(std::time_t t, uint16_t& dos_time, uint16_t& dos_date);

} // namespace dos
