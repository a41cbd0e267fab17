// The 80 by 25 text screen that KIROS draws into: one cell per column, each holding a
// character byte, its attribute and which half of a double-byte character it is.
#pragma once

#include <array>
#include <cstdint>

namespace kiros {

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;

enum class Half : std::uint8_t {
    single = 0, // a whole single-byte character
    lead = 1,   // first byte of a double-byte character; its trail is the next column
    trail = 2,  // second byte; its lead is the previous column
};

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07; // light grey on black, the PC's default
    Half half = Half::single;
};

struct Screen {
    std::array<Cell, screen_rows * screen_cols> cells{};
};

bool on_screen(int row, int col);
const Cell& cell_at(const Screen& s, int row, int col);

// Both writers ignore a position outside the screen (for a double-byte character: one
// whose second column would be outside). A character that half covers a double-byte one
// leaves the uncovered half as a blank of the same attribute.
void put_single(Screen& s, int row, int col, std::uint8_t attr, std::uint8_t ch);
void put_double(Screen& s, int row, int col, std::uint8_t attr, std::uint8_t first,
                std::uint8_t second);

void clear_screen(Screen& s);

} // namespace kiros
