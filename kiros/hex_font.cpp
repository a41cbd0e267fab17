// Reading .hex fonts: a line at a time through a fixed buffer, keeping only the glyphs asked for.
#include "kiros/hex_font.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiros {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// An empty string is refused, so a line such as ":00" cannot pass for code point 0.
bool all_hex(std::string_view s) {
    for (char c : s)
        if (hex_digit(c) < 0)
            return false;
    return !s.empty();
}

// Call only on text that all_hex accepted: hex_digit's -1 would set every bit. Eight digits fill
// the result; the callers here pass at most six.
std::uint32_t hex_value(std::string_view s) {
    std::uint32_t v = 0;
    for (char c : s)
        v = v << 4 | static_cast<std::uint32_t>(hex_digit(c));
    return v;
}

// Closes the file however the reading ends.
struct FileCloser {
    std::FILE* f;
    ~FileCloser() { std::fclose(f); }
};

} // namespace

std::optional<std::pair<char32_t, FontGlyph>> parse_hex_line(std::string_view line) {
    std::size_t colon = line.find(':');
    // Six digits give at most FFFFFF, so the value cannot overflow before it is compared with
    // 10FFFF.
    if (colon == std::string_view::npos || colon > 6)
        return std::nullopt;
    std::string_view code = line.substr(0, colon), bits = line.substr(colon + 1);
    if (!all_hex(code) || !all_hex(bits) || (bits.size() != 32 && bits.size() != 64))
        return std::nullopt;
    char32_t cp = hex_value(code);
    if (cp > 0x10FFFF)
        return std::nullopt;
    FontGlyph g;
    g.width = bits.size() == 32 ? 8 : 16;
    // Hex digits in one row: 2 for a glyph 8 wide (32 / 16 rows), 4 for one 16 wide.
    std::size_t digits = static_cast<std::size_t>(g.width / 4);
    for (int row = 0; row < glyph_height; ++row) {
        std::uint32_t v = hex_value(bits.substr(static_cast<std::size_t>(row) * digits, digits));
        // An 8-wide row moves to the high byte, so that bit 15 is leftmost at both widths: "18"
        // becomes 1800h.
        g.rows[static_cast<std::size_t>(row)] =
            static_cast<std::uint16_t>(g.width == 8 ? v << 8 : v);
    }
    return std::make_pair(cp, g);
}

std::optional<HexFont> load_hex_font(const std::string& path, const std::set<char32_t>& wanted,
                                     std::string& error) {
    // Opened without waiting: a FIFO named as the font must not hold the program up.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the font " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st;
    // Checked on the open descriptor, not the path, so it is the very file read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "the font " + path + " is not a regular file";
        return std::nullopt;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        error = "cannot open the font " + path + ": " + std::strerror(errno);
        // Closed only after the message is built, since close may change errno. Once fdopen
        // succeeds, the stream owns the descriptor.
        close(fd);
        return std::nullopt;
    }
    FileCloser closer{f};
    HexFont font;
    bool any = false;
    // A glyph line is at most 6 + 1 + 64 characters; a longer line is no glyph and is skipped.
    char buf[128];
    bool in_long_line = false;
    while (std::fgets(buf, sizeof buf, f) != nullptr) {
        std::size_t n = std::strlen(buf);
        bool ended = n > 0 && buf[n - 1] == '\n';
        // A piece without a newline is still whole at the end of the file. Otherwise a line of 300
        // characters comes as 127, 127 and 46, and all three are skipped.
        if (in_long_line || (!ended && !std::feof(f))) {
            in_long_line = !ended;
            continue;
        }
        std::string_view line(buf, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (auto glyph = parse_hex_line(line)) {
            // Set before the glyph is looked up in wanted: a font with none of those characters
            // gives an empty HexFont, not an error.
            any = true;
            // insert keeps the first glyph when a code is repeated.
            if (wanted.count(glyph->first) != 0)
                font.glyphs.insert(*glyph);
        }
    }
    // fgets returns null for an error as well as at the end; glyphs read before an error are
    // dropped.
    if (std::ferror(f)) {
        error = "cannot read the font " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!any) {
        error = "the font " + path + " is not a .hex font: no line CODE:BITS in it";
        return std::nullopt;
    }
    return font;
}

} // namespace kiros
