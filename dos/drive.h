// A drive of the machine: the DOS view of one file store, behind one small interface.
//
// The machine parses DOS paths, keeps each drive's current directory and applies "." and ".."
// (".." above the root is refused, as on DOS); a drive is handed paths relative to its root as the
// list of parts the program named, for example {"OUT", "wubi86.dic"}. A part names an entry by
// its exact host name or by its DOS name (case-blind), whichever the drive finds first.
//
// Entry lists. A drive keeps one entry list for each directory it has listed, for as long as
// it is mounted, the way a FAT directory keeps its entries: an entry keeps its place, a
// deleted one leaves its place marked deleted (its name stays taken), a new one is appended.
// A directory keeps the number its list got when it was first listed. Searches run on list
// numbers and places (dos/find.h), so nothing that happens between two find-next calls moves
// what they walk.
//
// Every operation returns 0 or a DOS error code (dos/errors.h); a failure of the store itself
// is a critical error (19 … 31), which the DOS services treat like a failing disk.
#pragma once

#include "dos/host_fd.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// One directory entry as DOS shows it.
struct DirEntry {
    std::string name; // DOS name, "README.TXT", "LONGNA~1.HTM", "." or ".."
    uint8_t attr = 0; // attr_* bits of dos/errors.h
    uint32_t size_bytes = 0;
    uint16_t dos_time = 0; // hours << 11 | minutes << 5 | seconds / 2
    uint16_t dos_date = 0; // (year - 1980) << 9 | month << 5 | day
};

// One place of a directory's entry list.
struct DirSlot {
    DirEntry entry;
    bool deleted = false;
};

// Free space as INT 21h function 36h reports it.
struct DiskSpace {
    uint16_t sectors_per_cluster = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t free_clusters = 0;
    uint16_t total_clusters = 0;
};

using PathParts = std::span<const std::string>;

class Drive {
  public:
    virtual ~Drive() = default;

    // Brings the entry list of directory `dir` up to date with the store and gives its number.
    // Below the root the list starts with "." and "..". 3 when dir is not a directory here.
    virtual uint16_t list_dir(PathParts dir, uint32_t& number) = 0;
    // 0 when `dir` is a directory here, else 3 (or a failure of the store), nothing read.
    virtual uint16_t check_dir(PathParts dir) {
        uint32_t number = 0;
        return list_dir(dir, number);
    }
    // The entry that `name` names in directory `dir`: its list's number and its place there,
    // the entry brought up to date. 2 when there is none, 3 when dir is not a directory.
    virtual uint16_t locate(PathParts dir, std::string_view name, uint32_t& number,
                            uint32_t& position) = 0;
    // List `number` as it stands; empty for a number this drive never gave. The view holds
    // until the next operation on the drive.
    virtual std::span<const DirSlot> entries(uint32_t number) = 0;
    // Brings place `position` of list `number` up to date before a search hands it out (its
    // name stays): 0, or 2 when its entry has gone from the store (the place is then deleted).
    virtual uint16_t refresh_entry(uint32_t number, uint32_t position) = 0;
    // Deletes the file `path` (not a directory): 2, 3, or 5 for a directory or read-only file.
    virtual uint16_t remove_file(PathParts path) = 0;
    virtual uint16_t disk_space(DiskSpace& space) = 0;
    // The host file behind the file `path`, open for reading, and its host name, for services
    // that hand files to the host (the print spooler keeps it open until it prints). 2 when
    // there is none, 5 when it may not be read; a drive without host files has none.
    virtual uint16_t open_file(PathParts path, HostFd& file, std::string& host_name) {
        (void)path;
        (void)file;
        (void)host_name;
        return 2;
    }

    // The entry that `name` names in directory `dir` (locate, then the entry itself).
    uint16_t find_entry(PathParts dir, std::string_view name, DirEntry& entry) {
        uint32_t number = 0;
        uint32_t position = 0;
        if (const uint16_t error = locate(dir, name, number, position)) {
            return error;
        }
        entry = entries(number)[position].entry;
        return 0;
    }

    // The volume label that a search with attribute 08h finds in the root, "" for none.
    std::string volume_label;

    // Fault hook for tests: while faults_armed is not 0, each operation the DOS services start
    // on this drive fails with fault_error instead (take_fault counts one down).
    uint32_t faults_armed = 0;
    uint16_t fault_error = 21; // drive not ready

    // 0, or the armed fault for the operation about to start.
    uint16_t take_fault() {
        if (faults_armed == 0) {
            return 0;
        }
        --faults_armed;
        return fault_error;
    }
};

} // namespace dos
