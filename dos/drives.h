// The machine's drives A: to Z:, the current drive, each drive's current directory, and the
// resolution of DOS path text to a drive and the parts below its root.
//
// install_dos mounts the host's root folder as C: with the host's current folder as C:'s
// current directory and makes C: current, so host paths ("out/x.dic", "/tmp/y") work unchanged.
#pragma once

#include "dos/drive.h"
#include "dos/machine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Puts `drive` in as drive `letter` ("A" … "Z", either case), replacing any there; its
// current directory is its root.
void mount(Machine& m, char letter, std::unique_ptr<Drive> drive);
// mount with a HostDrive on host_folder (throws std::invalid_argument when it is no folder).
void mount_host_folder(Machine& m, char letter, const std::string& host_folder);
void unmount(Machine& m, char letter);

// The drive numbered `drive` (0 = A:), or null.
Drive* drive_at(Machine& m, uint8_t drive);
// false, changing nothing, when there is no such drive.
bool set_current_drive(Machine& m, char letter);
// Sets the current directory of drive `letter` (parts below its root; not checked).
void set_current_dir(Machine& m, char letter, std::vector<std::string> parts);

struct ResolvedPath {
    uint8_t drive = 0;            // 0 = A:
    std::vector<std::string> dir; // the directory, parts below the root
    std::string name;             // the last part, as typed ("" when the path names a directory
                                  // itself: "\", "SUB\")
};

// Longest path text the DOS services accept from memory, terminator included: a segment's
// worth, so that the path of short names of any host file a program can name fits
// (dos/host_path.h).
constexpr uint32_t max_path_bytes = 0x10000;

// Splits path text into the directory (the current directory, "." and ".." applied as
// dos/path.h's path_target does) and the last part. 3 (path not found) for text that is no
// path, names no mounted drive, or goes above the root with "..".
uint16_t resolve_path(Machine& m, std::string_view text, ResolvedPath& out);

} // namespace dos
