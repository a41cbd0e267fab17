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

// `parts` applied to directory `base` (parts below the root): "." stays, ".." goes up but
// never above the root, every other part goes down.
std::vector<std::string> apply_parts(std::vector<std::string> base,
                                     const std::vector<std::string>& parts);

} // namespace dos
