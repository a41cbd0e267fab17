// nint86 (lib/newint86.h): every register in and out through the NREGS record in machine memory.
#include "lib/newint86.h"

#include "dos/dos_services.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"
#include "dos/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Passes register records through nint86 and checks what reaches the interrupt handler and what
// comes back. Each test writes a record into machine memory, calls nint86 with its far address and
// reads the same record again. The fixture gives each test its own machine, with the record
// allocated in it and DOS installed. One test puts its own handler on a vector; the others let DOS
// service 0x21 answer.
NREGS read_nregs(dos::Machine& m, dos::FarPtr p) {
    uint8_t bytes[sizeof(NREGS)];
    dos::read_bytes(m, p, bytes);
    NREGS r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

void write_nregs(dos::Machine& m, dos::FarPtr p, const NREGS& r) {
    uint8_t bytes[sizeof(NREGS)];
    std::memcpy(bytes, &r, sizeof r);
    dos::write_bytes(m, p, bytes);
}

struct Nint86 : ::testing::Test {
    dos::Machine m;
    // Members are initialised in order of declaration, so m has to stand above the record that is
    // allocated in it.
    dos::FarPtr rec = dos::far_alloc(m, sizeof(NREGS));
    Nint86() { dos::install_dos(m); }
};

TEST_F(Nint86, LoadsNineRegistersAndReturnsNinePlusFlags) {
    dos::Regs seen;
    bool masked = false;
    dos::set_vector(m, 0x60, dos::register_handler(m, [&](dos::Machine& mm, dos::Regs& r) {
                        seen = r;
                        masked = (mm.cpu_flags & dos::flag_interrupt) == 0;
                        r = dos::Regs{0x0A0A, 0x0B0B, 0x0C0C, 0x0D0D, 0x0E0E,
                                      0x0F0F, 0x1010, 0x1111, 0x1212, 0x0047};
                    }));
    // Nine different values make a swapped pair visible, and -1 sets every flag bit, so a loaded
    // flags field would show up as carry in seen.
    write_nregs(m, rec, NREGS{1, 2, 3, 4, 5, 6, 7, 8, 9, -1});
    nint86(m, 0x60, rec);
    EXPECT_EQ((std::vector<uint16_t>{seen.ax, seen.bx, seen.cx, seen.dx, seen.si, seen.di, seen.bp,
                                     seen.ds, seen.es}),
              (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(masked);
    EXPECT_EQ(seen.flags & dos::flag_interrupt, 0); // CLI came before the INT
    EXPECT_EQ(seen.flags & dos::flag_carry, 0);     // the record's flags are not loaded
    const NREGS out = read_nregs(m, rec);
    EXPECT_EQ(out.ax, 0x0A0A);
    EXPECT_EQ(out.si, 0x0E0E);
    EXPECT_EQ(out.bp, 0x1010);
    EXPECT_EQ(out.ds, 0x1111);
    EXPECT_EQ(out.es, 0x1212);
    EXPECT_EQ(out.flags, 0x0047);
    EXPECT_NE(m.cpu_flags & dos::flag_interrupt, 0); // STI on the way out
}

TEST_F(Nint86, OnlyTheLowByteOfTheNumberCounts) {
    write_nregs(m, rec, NREGS{0x2F00, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 0x121 cut to its low byte is 0x21, the DOS service, whose function 0x2F returns the transfer
    // address in ES:BX.
    nint86(m, 0x121, rec);
    const NREGS out = read_nregs(m, rec);
    EXPECT_EQ(out.es, static_cast<int16_t>(dos::default_dta.seg));
    EXPECT_EQ(out.bx, static_cast<int16_t>(dos::default_dta.off));
    EXPECT_EQ(out.flags & 1, 0);
}

TEST_F(Nint86, DtaSetByOneCallIsReturnedInEsBxByAnother) {
    // Both values lie above 0x7FFF, so they need the cast to fit the signed fields and are cast
    // back before the comparison.
    write_nregs(m, rec,
                NREGS{0x1A00, 0, 0, static_cast<int16_t>(0x8123), 0, 0, 0,
                      static_cast<int16_t>(0xB800), 0, 0});
    nint86(m, 0x21, rec);
    write_nregs(m, rec, NREGS{0x2F00, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    nint86(m, 0x21, rec);
    const NREGS out = read_nregs(m, rec);
    EXPECT_EQ(static_cast<uint16_t>(out.es), 0xB800);
    EXPECT_EQ(static_cast<uint16_t>(out.bx), 0x8123);
}

TEST_F(Nint86, FailureShowsAsCarryAndErrorInAx) {
    write_nregs(m, rec, NREGS{0x7700, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    nint86(m, 0x21, rec);
    const NREGS out = read_nregs(m, rec);
    EXPECT_EQ(out.flags & 1, 1);
    EXPECT_EQ(out.ax, 1);
}

} // namespace
