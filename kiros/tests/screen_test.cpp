// The text screen: positions kept inside it, double-byte pairs never left broken.
#include "kiros/screen.h"

#include <gtest/gtest.h>

namespace kiros {
namespace {

// Checks drawing on a Screen of 25 rows by 80 columns, held in memory with no machine or file. A
// double-byte character takes two neighbouring cells, a lead and a trail, and the tests hold the
// drawing functions to never leaving one without the other. Where nothing may have changed, the
// whole grid is compared with a fresh Screen by character, attribute and half; elsewhere single
// cells are checked.
bool same(const Screen& a, const Screen& b) {
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        const Cell &x = a.cells[i], &y = b.cells[i];
        if (x.ch != y.ch || x.attr != y.attr || x.half != y.half)
            return false;
    }
    return true;
}

// Takes the character before the attribute, the reverse of put_single and put_double, so the same
// two values appear swapped between a write and its check.
void expect_cell(const Screen& s, int row, int col, std::uint8_t ch, std::uint8_t attr, Half half) {
    const Cell& c = cell_at(s, row, col);
    EXPECT_EQ(c.ch, ch) << row << "," << col;
    EXPECT_EQ(c.attr, attr) << row << "," << col;
    EXPECT_EQ(c.half, half) << row << "," << col;
}

TEST(Screen, StartsBlankAndWritesCharactersWhereAsked) {
    Screen s;
    expect_cell(s, 0, 0, ' ', 0x07, Half::single);
    put_single(s, 24, 79, 0x4E, 0xBA);
    put_double(s, 5, 32, 0x4E, 0xBA, 0xC3);
    // Columns 78 and 79 are the last place in a row where a pair fits; the blank expected at row
    // 1, column 0 shows that nothing ran over into the next row.
    put_double(s, 0, 78, 0x1F, 0xB0, 0xA1);
    expect_cell(s, 24, 79, 0xBA, 0x4E, Half::single);
    expect_cell(s, 5, 32, 0xBA, 0x4E, Half::lead);
    expect_cell(s, 5, 33, 0xC3, 0x4E, Half::trail);
    expect_cell(s, 0, 78, 0xB0, 0x1F, Half::lead);
    expect_cell(s, 0, 79, 0xA1, 0x1F, Half::trail);
    expect_cell(s, 5, 34, ' ', 0x07, Half::single);
    expect_cell(s, 1, 0, ' ', 0x07, Half::single);
}

TEST(Screen, IgnoresPositionsOutsideIt) {
    // Counted as row * 80 + column, {0, 80} would land on row 1, column 0, so the column needs a
    // check of its own; {24, 80} would be cell 2000, one past the end.
    const int outside[][2] = {{-1, 0}, {0, -1}, {25, 0}, {0, 80}, {255, 255}, {24, 80}};
    for (const auto& p : outside) {
        Screen s;
        put_single(s, p[0], p[1], 0x4E, 'x');
        put_double(s, p[0], p[1], 0x4E, 0xB0, 0xA1);
        EXPECT_TRUE(same(s, Screen{})) << p[0] << "," << p[1];
    }
    Screen s;
    put_double(s, 3, 79, 0x4E, 0xB0, 0xA1); // its second half would be outside
    EXPECT_TRUE(same(s, Screen{}));
}

TEST(Screen, CoveringHalfAPairBlanksTheOtherHalf) {
    Screen s;
    put_double(s, 2, 10, 0x4E, 0xB0, 0xA1);
    put_single(s, 2, 10, 0x1F, 'a'); // over the lead
    expect_cell(s, 2, 10, 'a', 0x1F, Half::single);
    // The orphaned half becomes a single space but keeps its own attribute 4Eh, not the 1Fh of the
    // character that broke the pair.
    expect_cell(s, 2, 11, ' ', 0x4E, Half::single);

    put_double(s, 2, 20, 0x4E, 0xB0, 0xA1);
    put_single(s, 2, 21, 0x1F, 'b'); // over the trail
    expect_cell(s, 2, 20, ' ', 0x4E, Half::single);
    expect_cell(s, 2, 21, 'b', 0x1F, Half::single);

    // A pair written across two pairs breaks both.
    put_double(s, 3, 0, 0x4E, 0xB0, 0xA1);
    put_double(s, 3, 2, 0x4E, 0xB2, 0xE2);
    // The old pairs lie in columns 0-1 and 2-3. The new one takes columns 1 and 2, a trail and a
    // lead, so columns 0 and 3 are both left to be blanked.
    put_double(s, 3, 1, 0x2F, 0xCA, 0xD4);
    expect_cell(s, 3, 0, ' ', 0x4E, Half::single);
    expect_cell(s, 3, 1, 0xCA, 0x2F, Half::lead);
    expect_cell(s, 3, 2, 0xD4, 0x2F, Half::trail);
    expect_cell(s, 3, 3, ' ', 0x4E, Half::single);

    // Writing exactly over a pair replaces it.
    put_double(s, 4, 0, 0x4E, 0xB0, 0xA1);
    put_double(s, 4, 0, 0x4E, 0xB2, 0xE2);
    expect_cell(s, 4, 0, 0xB2, 0x4E, Half::lead);
    expect_cell(s, 4, 1, 0xE2, 0x4E, Half::trail);
}

TEST(Screen, ClearBlanksEverything) {
    Screen s;
    put_double(s, 0, 0, 0x4E, 0xB0, 0xA1);
    put_single(s, 24, 79, 0x4E, 'z');
    clear_screen(s);
    EXPECT_TRUE(same(s, Screen{}));
}

} // namespace
} // namespace kiros
