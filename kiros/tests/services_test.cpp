// The subfunctions as KIROS receives them: registers in, registers and screen out.
#include "kiros/services.h"

#include <gtest/gtest.h>

namespace kiros {
namespace {

// Hands register sets straight to serve together with a State, so the subfunctions are tested
// without an interrupt, a machine or a session file. BX picks the subfunction, CX carries row and
// column in its high and low bytes, and DX the character. The attribute is in SI for a double-byte
// character but in DH for a single one. DI gets a fixed mark so that a test can see it come back
// untouched.
Regs call(std::uint16_t bx, std::uint16_t cx = 0, std::uint16_t dx = 0, std::uint16_t si = 0) {
    Regs r;
    r.ax = multiplex_ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.si = si;
    r.di = 0x1234;
    return r;
}

TEST(Services, OnlyTheKirosMultiplexNumberIsKiros) {
    Regs r;
    r.ax = 0xE6A7;
    EXPECT_TRUE(is_kiros_call(r));
    // 0xE600 shares only AH with the KIROS number, 0xE6A6 is one below it and 0xA7E6 has its bytes
    // swapped: the whole of AX has to match.
    for (std::uint16_t ax : {0xE600, 0xE6A6, 0x0100, 0xA7E6}) {
        r.ax = ax;
        EXPECT_FALSE(is_kiros_call(r)) << std::hex << ax;
    }
}

TEST(Services, InstallationCheckAndVersionAnswerInAx) {
    // A call nobody answers returns with AX as sent, so a signature equal to that value could not
    // show that KIROS is there.
    static_assert(installation_signature != multiplex_ax);
    State s;
    Regs r = call(fn_install_check, 0x1111, installation_signature, 0x2222);
    serve(r, s);
    EXPECT_EQ(r.ax, installation_signature);
    EXPECT_EQ(r.bx, kiros_version);
    EXPECT_EQ(r.cx, 0x1111);
    EXPECT_EQ(r.si, 0x2222);
    EXPECT_EQ(r.di, 0x1234);

    r = call(fn_version);
    serve(r, s);
    EXPECT_EQ(r.ax, kiros_version);
}

TEST(Services, ChineseModeOnAndOff) {
    State s;
    Regs r = call(fn_chinese_on);
    serve(r, s);
    EXPECT_TRUE(s.chinese);
    r = call(fn_chinese_off);
    serve(r, s);
    EXPECT_FALSE(s.chinese);
}

TEST(Services, PutDoubleStoresTheGb2312BytesOfTheSevenBitCode) {
    State s;
    // Each byte of the code gains its top bit: 32h becomes B2h and 62h becomes E2h. Both cells
    // take the attribute from SI.
    Regs r = call(fn_put_double, 0x0520, 0x3262, 0x004E); // row 5, column 32, B2E2h
    serve(r, s);
    const Cell& lead = cell_at(s.screen, 5, 32);
    const Cell& trail = cell_at(s.screen, 5, 33);
    EXPECT_EQ(lead.ch, 0xB2);
    EXPECT_EQ(trail.ch, 0xE2);
    EXPECT_EQ(lead.attr, 0x4E);
    EXPECT_EQ(trail.attr, 0x4E);
    EXPECT_EQ(lead.half, Half::lead);
    EXPECT_EQ(trail.half, Half::trail);
}

TEST(Services, PutSingleTakesAttributeFromDhAndAllEightBitsOfDl) {
    State s;
    // CL is 32h, which is column 50. BAh has its top bit set and has to be stored as it is.
    Regs r = call(fn_put_single, 0x0532, 0x4EBA, 0x0017); // SI is not the attribute here
    serve(r, s);
    const Cell& c = cell_at(s.screen, 5, 50);
    EXPECT_EQ(c.ch, 0xBA);
    EXPECT_EQ(c.attr, 0x4E);
    EXPECT_EQ(c.half, Half::single);
}

TEST(Services, WritesOutsideTheScreenChangeNothing) {
    // These are row 25, column 80, row and column 255, and last the valid cell at row 0, column
    // 79. A pair does not fit there but a single character does, so the loop leaves put_single out
    // for that one.
    const std::uint16_t positions[] = {0x1900, 0x0050, 0xFFFF, 0x004F};
    for (std::uint16_t cx : positions) {
        State s;
        Regs r = call(fn_put_double, cx, 0x3021, 0x4E);
        serve(r, s);
        if (cx != 0x004F) {
            r = call(fn_put_single, cx, 0x4E41);
            serve(r, s);
        }
        for (const Cell& c : s.screen.cells)
            ASSERT_TRUE(c.ch == ' ' && c.attr == 0x07 && c.half == Half::single) << cx;
    }
}

TEST(Services, ClearKeepsTheModeResetDropsIt) {
    for (std::uint16_t fn : {fn_clear, fn_reset}) {
        State s;
        s.chinese = true;
        // Something is drawn first, so the blank screen expected below has to come from the
        // subfunction under test.
        Regs r = call(fn_put_double, 0x0A0A, 0x3021, 0x4E);
        serve(r, s);
        r = call(fn);
        serve(r, s);
        for (const Cell& c : s.screen.cells)
            ASSERT_TRUE(c.ch == ' ' && c.attr == 0x07 && c.half == Half::single) << fn;
        // The mode was switched on above, so it must still be on after fn_clear and be off after
        // fn_reset.
        EXPECT_EQ(s.chinese, fn == fn_clear);
    }
}

TEST(Services, UnknownSubfunctionsChangeNothing) {
    for (std::uint16_t bx : {8, 0x100, 0xFFFF}) {
        State s;
        // The arguments would make put_single draw an 'A' at row 5, column 5, so a number wrongly
        // taken for it would show in that cell.
        Regs r = call(bx, 0x0505, 0x4E41, 0x4E);
        serve(r, s);
        EXPECT_EQ(r.ax, multiplex_ax);
        EXPECT_EQ(r.bx, bx);
        EXPECT_EQ(r.cx, 0x0505);
        EXPECT_EQ(cell_at(s.screen, 5, 5).ch, ' ');
        EXPECT_FALSE(s.chinese);
    }
}

} // namespace
} // namespace kiros
