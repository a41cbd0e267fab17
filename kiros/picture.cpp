// Drawing the screen cell by cell from font glyphs.
#include "kiros/picture.h"

namespace kiros {

namespace {

// Stands in for a character neither the font nor its U+FFFD has: a hollow box.
FontGlyph hollow_box(int width) {
    FontGlyph g;
    g.width = width;
    // The box leaves the outermost column on each side blank, so boxes in neighbouring cells do
    // not touch: 0x7E00 fills columns 1 to 6 of 8, 0x7FFE columns 1 to 14 of 16.
    std::uint16_t full = width == 8 ? 0x7E00 : 0x7FFE;
    std::uint16_t sides = width == 8 ? 0x4200 : 0x4002;
    for (int row = 2; row < 14; ++row)
        g.rows[static_cast<std::size_t>(row)] = row == 2 || row == 13 ? full : sides;
    return g;
}

// The width only sizes the hollow box. A glyph from the font keeps its own width, so callers pass
// the result through fitted().
FontGlyph glyph_for(const HexFont& font, char32_t code, int width) {
    auto it = font.glyphs.find(code);
    if (it == font.glyphs.end())
        it = font.glyphs.find(replacement_char);
    return it != font.glyphs.end() ? it->second : hollow_box(width);
}

// The glyph's rows as `width` pixels each, from bit 15 down.
FontGlyph fitted(FontGlyph g, int width) {
    if (g.width == 16 && width == 8) {
        // Bits 15-2i and 14-2i become output column i, set if either is, so a stroke one pixel
        // wide survives: 0x4002 becomes 0x8100.
        for (std::uint16_t& row : g.rows) {
            std::uint16_t squeezed = 0;
            for (int i = 0; i < 8; ++i)
                if ((row >> (14 - 2 * i) & 3) != 0)
                    squeezed = static_cast<std::uint16_t>(squeezed | 0x8000 >> i);
            row = squeezed;
        }
    } else if (g.width == 8 && width == 16) {
        // Bits 15 to 8 move to 11 to 4, which leaves four blank columns on each side.
        for (std::uint16_t& row : g.rows)
            row = static_cast<std::uint16_t>(row >> 4);
    }
    g.width = width;
    return g;
}

// The glyph must end inside the row: nothing is clipped, and 16 pixels from column 79 would run on
// into the next pixel row.
void draw_glyph(Picture& p, int row, int col, const FontGlyph& g, std::uint8_t attr) {
    const std::uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    for (int y = 0; y < cell_height; ++y) {
        std::uint16_t bits = g.rows[static_cast<std::size_t>(y)];
        // For row 1, column 2, y 3 this is (16 + 3) * 640 + 16 = 12176.
        std::size_t at =
            static_cast<std::size_t>((row * cell_height + y) * picture_width + col * cell_width);
        for (int x = 0; x < g.width; ++x)
            p.pixels[at + static_cast<std::size_t>(x)] = (bits & 0x8000 >> x) != 0 ? fg : bg;
    }
}

} // namespace

std::set<char32_t> screen_chars(Charmap& cm, const State& state) {
    // U+FFFD is always asked for, because glyph_for() falls back on it for whatever the font
    // lacks.
    std::set<char32_t> chars{replacement_char};
    for (int row = 0; row < screen_rows; ++row)
        for (const Shown& s : shown_row(cm, state, row))
            chars.insert(s.code);
    return chars;
}

Picture draw_screen(Charmap& cm, const State& state, const HexFont& font) {
    Picture p;
    for (int row = 0; row < screen_rows; ++row) {
        for (const Shown& s : shown_row(cm, state, row)) {
            if (!s.known) {
                FontGlyph g = fitted(glyph_for(font, replacement_char, 8), 8);
                draw_glyph(p, row, s.col, g, s.attr);
                draw_glyph(p, row, s.col + 1, g, s.attr);
            } else {
                int width = s.width * cell_width;
                draw_glyph(p, row, s.col, fitted(glyph_for(font, s.code, width), width), s.attr);
            }
        }
    }
    return p;
}

} // namespace kiros
