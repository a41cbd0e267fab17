// Bitmap fonts in GNU Unifont's .hex format: one glyph a line, "CODE:BITS", CODE the code point
// in hexadecimal, BITS 32 hex digits (8 by 16 pixels) or 64 (16 by 16), row by row from the
// top, each row's leftmost pixel in its highest bit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace kiros {

// Debian's package `unifont` puts the font here; KIROS_FONT names another .hex file.
constexpr const char* default_font_path = "/usr/share/unifont/unifont.hex";
constexpr const char* font_env = "KIROS_FONT";

constexpr int glyph_height = 16;

struct FontGlyph {
    int width = 8; // 8 or 16 pixels
    // One row per line from the top; the leftmost pixel is bit 15 (an 8-wide glyph uses bits
    // 15 to 8).
    std::array<std::uint16_t, glyph_height> rows{};
};

struct HexFont {
    std::map<char32_t, FontGlyph> glyphs;
};

// One line of a .hex file (without its line end), or nothing when it is not a glyph line.
std::optional<std::pair<char32_t, FontGlyph>> parse_hex_line(std::string_view line);

// The glyphs of `wanted` that the .hex file at path has. Nothing, with a message in error, when
// the file cannot be opened or read, is not a regular file, or holds no glyph line at all.
// Lines that are no glyph line are passed over.
std::optional<HexFont> load_hex_font(const std::string& path, const std::set<char32_t>& wanted,
                                     std::string& error);

} // namespace kiros
