// Session bytes: the fixed layout, and every kind of damage refused.
#include "kiros/session.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace kiros {
namespace {

// Checks how a State becomes the bytes of a session file and comes back. store_session lays out a
// header and three bytes for each cell under a given owner; load_session returns a State only if
// the header, the owner and the pairing of halves all hold. The tests go from a round trip to
// exact offsets, and then to sound bytes with a single defect put in.
constexpr std::uint32_t owner = 1000;

// Later tests depend on these places: the pair at row 5, columns 32 and 33, is looked up by offset
// and also broken on purpose.
State sample_state() {
    State s;
    s.chinese = true;
    put_double(s.screen, 5, 32, 0x4E, 0xBA, 0xC3);
    put_single(s.screen, 24, 79, 0x1F, 0xC9);
    return s;
}

TEST(Session, StoresAndLoadsTheWholeState) {
    State s = sample_state();
    SessionBytes bytes = store_session(s, owner);
    std::optional<State> back = load_session(bytes, owner);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->chinese);
    for (std::size_t i = 0; i < s.screen.cells.size(); ++i) {
        ASSERT_EQ(back->screen.cells[i].ch, s.screen.cells[i].ch) << i;
        ASSERT_EQ(back->screen.cells[i].attr, s.screen.cells[i].attr) << i;
        ASSERT_EQ(back->screen.cells[i].half, s.screen.cells[i].half) << i;
    }
}

TEST(Session, LayoutIsFixedAndLittleEndian) {
    // The owner has four different bytes, so their order in the header shows: 04 03 02 01.
    SessionBytes b = store_session(sample_state(), 0x01020304);
    // A 24-byte header and 25 * 80 cells of three bytes: 24 + 6000 = 6024, which is 1788h and
    // appears in the header as 88 17 00 00.
    EXPECT_EQ(b.size(), 6024u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 8), "KIROSSES");
    const std::uint8_t header[] = {0x01, 0x00, 0x00, 0x00, 0x88, 0x17, 0x00, 0x00,
                                   0x04, 0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(b.data() + 8, header, sizeof header), 0);
    // Works out to 24 + 3 * 432 = 1320. A cell is character, attribute, half, with 1 for a lead
    // and 2 for a trail, so cell + 5 is the half of the neighbour at column 33.
    std::size_t cell = 24 + 3 * (5 * 80 + 32); // row 5, column 32
    EXPECT_EQ(b[cell], 0xBA);
    EXPECT_EQ(b[cell + 1], 0x4E);
    EXPECT_EQ(b[cell + 2], 1);
    EXPECT_EQ(b[cell + 3], 0xC3);
    EXPECT_EQ(b[cell + 5], 2);
    EXPECT_EQ(b[24], ' ');
    EXPECT_EQ(b[25], 0x07);
}

TEST(Session, RefusesDamagedOrForeignBytes) {
    const std::size_t cells = 24;
    auto half_at = [](int row, int col) { return cells + 3 * (row * 80 + col) + 2; };
    struct Damage {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    };
    // Two entries look like sound pairs at first. The lead in column 79 is followed in the bytes
    // by a trail, but that one is in the next row, so pairs must be checked within a row. The last
    // entry makes a new pair in columns 33 and 34, which robs the lead in column 32 of its trail.
    const Damage damages[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"short", [](auto& b) { b.pop_back(); }},
        {"long", [](auto& b) { b.push_back(0); }},
        {"magic", [](auto& b) { b[0] = 'k'; }},
        {"version", [](auto& b) { b[8] = 2; }},
        {"reserved", [](auto& b) { b[10] = 1; }},
        {"size field", [](auto& b) { b[12] = 0x87; }},
        {"other owner", [](auto& b) { b[16] ^= 1; }},
        {"mode", [](auto& b) { b[20] = 2; }},
        {"reserved2", [](auto& b) { b[23] = 1; }},
        {"reserved2 first", [](auto& b) { b[21] = 1; }},
        {"half value", [&](auto& b) { b[half_at(0, 0)] = 3; }},
        {"lone trail", [&](auto& b) { b[half_at(1, 1)] = 2; }},
        {"lead without trail", [&](auto& b) { b[half_at(1, 1)] = 1; }},
        {"lead in last column", [&](auto& b) { b[half_at(1, 79)] = 1, b[half_at(2, 0)] = 2; }},
        {"trail taken over", [&](auto& b) { b[half_at(5, 33)] = 1, b[half_at(5, 34)] = 2; }},
    };
    SessionBytes good = store_session(sample_state(), owner);
    // The undamaged bytes must load, or the refusals below would prove nothing.
    ASSERT_TRUE(load_session(good, owner));
    for (const Damage& d : damages) {
        // A fresh copy for each entry keeps the defects apart, and a vector lets some of them
        // change the length.
        std::vector<std::uint8_t> b(good.begin(), good.end());
        d.apply(b);
        EXPECT_FALSE(load_session(b, owner)) << d.what;
    }
    EXPECT_FALSE(load_session(good, owner + 1)) << "foreign";
}

} // namespace
} // namespace kiros
