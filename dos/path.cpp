// Splitting DOS path text and applying "." and "..".
#include "dos/path.h"

namespace dos {

// Cuts typed path text into drive, flags and parts, then resolves those parts against a directory.
// parse_dos_path only takes the text apart, leaving "." and ".." in the list; path_target then
// picks the starting directory and has apply_parts walk from it. Text that cannot be parsed, or a
// walk that leaves the root, comes back as nullopt.
std::optional<DosPath> parse_dos_path(std::string_view text) {
    DosPath path;
    if (text.size() >= 2 && text[1] == ':') {
        const char letter = text[0];
        if (letter >= 'a' && letter <= 'z') {
            path.drive = letter - 'a';
        } else if (letter >= 'A' && letter <= 'Z') {
            path.drive = letter - 'A';
        } else {
            return std::nullopt;
        }
        text.remove_prefix(2);
    } else if (text.empty()) {
        // Only text without a drive is refused for being empty: "C:" alone is valid and has no
        // parts.
        return std::nullopt;
    }
    if (text.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    path.absolute = !text.empty() && is_separator(text.front());
    path.trailing_separator = !text.empty() && is_separator(text.back());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !is_separator(text[end])) {
            ++end;
        }
        if (end > start) {
            path.parts.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return path;
}

std::optional<std::vector<std::string>> apply_parts(std::vector<std::string> base,
                                                    const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            if (base.empty()) {
                return std::nullopt;
            }
            base.pop_back();
            continue;
        }
        base.push_back(part);
    }
    return base;
}

std::optional<PathTarget> path_target(std::vector<std::string> base, const DosPath& path) {
    if (path.absolute) {
        base.clear();
    }
    const bool named = !path.trailing_separator && !path.parts.empty();
    PathTarget target;
    // The last ".." is held back because apply_parts would resolve it away: from GAMES, ".." gives
    // dir GAMES and name "..". The root has no such entry, hence the refusal of an empty dir.
    if (named && path.parts.back() == "..") {
        const std::vector<std::string> above(path.parts.begin(), path.parts.end() - 1);
        std::optional<std::vector<std::string>> dir = apply_parts(std::move(base), above);
        if (!dir || dir->empty()) {
            return std::nullopt;
        }
        target.dir = std::move(*dir);
        target.name = "..";
        return target;
    }
    std::optional<std::vector<std::string>> dir = apply_parts(std::move(base), path.parts);
    if (!dir) {
        return std::nullopt;
    }
    target.dir = std::move(*dir);
    // With every part applied, the last one left is the name: from the root, "SUB\." gives an
    // empty dir and name SUB. If nothing is left, the path means the root and name stays empty.
    if (named && !target.dir.empty()) {
        target.name = std::move(target.dir.back());
        target.dir.pop_back();
    }
    return target;
}

} // namespace dos
