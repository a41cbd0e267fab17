// The screen as a picture: 80 by 25 cells of 8 by 16 pixels (640 by 400), in the 16 colours of
// the PC's text mode, each character drawn from a bitmap font.
#pragma once

#include "kiros/charmap.h"
#include "kiros/hex_font.h"
#include "kiros/services.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace kiros {

constexpr int cell_width = 8;
constexpr int cell_height = glyph_height;
constexpr int picture_width = screen_cols * cell_width;   // 640
constexpr int picture_height = screen_rows * cell_height; // 400

struct Rgb {
    std::uint8_t r, g, b;
};

// The PC's text colours by number: the low nibble of an attribute is the foreground, bits 4-6
// the background.
constexpr std::array<Rgb, 16> pc_palette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

struct Picture {
    // A palette number per pixel, row by row from the top left.
    std::vector<std::uint8_t> pixels =
        std::vector<std::uint8_t>(static_cast<std::size_t>(picture_width * picture_height));
};

// The characters the screen shows, which the font should have (U+FFFD for what it cannot show).
std::set<char32_t> screen_chars(Charmap& cm, const State& state);

// Every cell in its attribute's colours (bit 7, blinking, is drawn steady). A double-byte
// character is drawn 16 pixels wide over its two cells (a glyph of 8 centred in them), a
// single-byte one 8 wide (a glyph of 16 squeezed to 8, each pair of columns made one). A
// character the font lacks is drawn as U+FFFD, or a hollow box without that; a pair that is
// no GB2312 character as U+FFFD in each of its cells.
Picture draw_screen(Charmap& cm, const State& state, const HexFont& font);

} // namespace kiros
