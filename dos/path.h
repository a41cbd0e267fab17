// DOS path text taken apart: an optional drive letter and colon, then parts separated by
// backslashes or slashes (both work). Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct DosPath {
    int drive = -1;                  // 0 = A:, -1: the current drive
    bool absolute = false;           // begins at the root rather than the current directory
    std::vector<std::string> parts;  // as typed, empty parts (doubled separators) left out
    bool trailing_separator = false; // ends in a separator: names no file
};

// nullopt when the text cannot be a DOS path: empty, or a colon other than the drive's.
std::optional<DosPath> parse_dos_path(std::string_view text);

// `parts` applied to directory `base` (parts below the root): "." parts are dropped, ".." goes
// up, every other part goes down. nullopt when ".." would go above the root.
std::optional<std::vector<std::string>> apply_parts(std::vector<std::string> base,
                                                    const std::vector<std::string>& parts);

// What a path names from directory `base`: a directory and a last part in it.
struct PathTarget {
    std::vector<std::string> dir; // parts below the root, no "." or ".." among them
    std::string name;             // "" when the path names a directory itself
};

// The target of `path` from `base` (its drive's current directory; unused when the path is
// absolute). "." parts are dropped before the last part is taken, so "SUB\." names SUB in its
// parent, as DOS has it; ".." as the last part names the directory's ".." entry. A path that
// ends in a separator names a directory. nullopt when ".." goes above the root, the root's
// own ".." included.
std::optional<PathTarget> path_target(std::vector<std::string> base, const DosPath& path);

} // namespace dos
