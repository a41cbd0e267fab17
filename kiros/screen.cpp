// The text screen: writing characters cell by cell without breaking double-byte pairs.
#include "kiros/screen.h"

namespace kiros {

namespace {

Cell& cell_ref(Screen& s, int row, int col) {
    return s.cells[static_cast<std::size_t>(row * screen_cols + col)];
}

// Before (row, col) is overwritten: blank the other half of a pair it belongs to.
void break_pair(Screen& s, int row, int col) {
    Cell& c = cell_ref(s, row, col);
    int other = c.half == Half::lead ? col + 1 : c.half == Half::trail ? col - 1 : -1;
    if (other < 0 || other >= screen_cols)
        return;
    Cell& o = cell_ref(s, row, other);
    o.ch = ' ';
    o.half = Half::single;
    c.half = Half::single;
}

} // namespace

bool on_screen(int row, int col) {
    return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}

const Cell& cell_at(const Screen& s, int row, int col) {
    return s.cells[static_cast<std::size_t>(row * screen_cols + col)];
}

void put_single(Screen& s, int row, int col, std::uint8_t attr, std::uint8_t ch) {
    if (!on_screen(row, col))
        return;
    break_pair(s, row, col);
    cell_ref(s, row, col) = Cell{ch, attr, Half::single};
}

void put_double(Screen& s, int row, int col, std::uint8_t attr, std::uint8_t first,
                std::uint8_t second) {
    if (!on_screen(row, col) || !on_screen(row, col + 1))
        return;
    break_pair(s, row, col);
    break_pair(s, row, col + 1);
    cell_ref(s, row, col) = Cell{first, attr, Half::lead};
    cell_ref(s, row, col + 1) = Cell{second, attr, Half::trail};
}

void clear_screen(Screen& s) {
    s.cells.fill(Cell{});
}

} // namespace kiros
