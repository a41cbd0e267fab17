// Interrupt dispatch through the vector table, chaining (dos/interrupts.h), and the INT 21h
// function table (dos/dos_services.h).
#include "dos/dos_services.h"
#include "dos/errors.h"
#include "dos/interrupts.h"
#include "dos/machine.h"
#include "dos/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dos::FarPtr;
using dos::Regs;

// Each register gets a different value, so a lost or swapped one shows up in a comparison. The
// interrupt flag is set so that tests can see it masked inside a handler and back afterwards.
Regs sample_regs() {
    Regs r;
    r.ax = 0x1111;
    r.bx = 0x2222;
    r.cx = 0x3333;
    r.dx = 0x4444;
    r.si = 0x5555;
    r.di = 0x6666;
    r.bp = 0x7777;
    r.ds = 0x8888;
    r.es = 0x9999;
    r.flags = dos::flags_reset_value | dos::flag_interrupt;
    return r;
}

TEST(interrupt, FreshVectorsActAsIret) {
    dos::Machine m;
    const FarPtr stand_in = dos::get_vector(m, 0x00);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(dos::get_vector(m, static_cast<uint8_t>(n)), stand_in);
    }
    // The shared address holds a real IRET opcode, so a program that follows the vector in memory
    // finds a valid instruction there.
    EXPECT_EQ(dos::read8(m, stand_in), dos::iret_opcode);
    Regs r = sample_regs();
    dos::interrupt(m, 0x2F, r);
    EXPECT_EQ(r.ax, 0x1111);
    EXPECT_EQ(r.es, 0x9999);
    EXPECT_EQ(r.flags, dos::flags_reset_value | dos::flag_interrupt);
}

TEST(interrupt, VectorWrittenInMemoryRoutesTheCall) {
    dos::Machine m;
    std::vector<uint16_t> seen;
    const FarPtr h = dos::register_handler(m, [&](dos::Machine& mm, Regs& r) {
        seen = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es};
        EXPECT_EQ(mm.cpu_flags & dos::flag_interrupt, 0); // INT masks interrupts
        // The tenth value is the flags, so 0x0003 replaces the caller's flags when the handler
        // returns.
        r = Regs{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x17, 0x28, 0x39, 0x0003};
    });
    EXPECT_EQ(h.seg, dos::handler_segment);
    // Written as a program would: offset word, segment word at 0000:0060h.
    dos::write16(m, FarPtr{0, 0x60}, h.off);
    dos::write16(m, FarPtr{0, 0x62}, h.seg);
    Regs r = sample_regs();
    // A vector takes four bytes, so INT 18h finds its own at 4 * 0x18 = 0x60, where the two words
    // were just written.
    dos::interrupt(m, 0x18, r);
    EXPECT_EQ(seen, (std::vector<uint16_t>{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
                                           0x8888, 0x9999}));
    EXPECT_EQ(r.ax, 0xA1);
    EXPECT_EQ(r.bp, 0x17);
    EXPECT_EQ(r.ds, 0x28);
    EXPECT_EQ(r.es, 0x39);
    EXPECT_EQ(r.flags, 0x0003);
    EXPECT_EQ(m.cpu_flags, 0x0003); // the IRET's flags
}

TEST(interrupt, HandlerChainsToThePreviousVector) {
    dos::Machine m;
    dos::set_vector(m, 0x2F, dos::register_handler(m, [](dos::Machine&, Regs& r) {
                        r.bx = 0xBEEF; // the end of the chain
                    }));
    // The old vector must be read before the next set_vector replaces it; read later, it would be
    // the new handler's own address.
    const FarPtr previous = dos::get_vector(m, 0x2F);
    dos::set_vector(m, 0x2F, dos::register_handler(m, [previous](dos::Machine& mm, Regs& r) {
                        if (r.ax == 0xE6A7) {
                            r.ax = 0x1234;
                            return;
                        }
                        // This calls the saved address directly. Going through interrupt() would
                        // look up vector 2Fh again and land back in this handler.
                        dos::call_handler(mm, previous, r);
                    }));
    Regs mine;
    mine.ax = 0xE6A7;
    dos::interrupt(m, 0x2F, mine);
    EXPECT_EQ(mine.ax, 0x1234);
    // A call that the first handler claims stops there, so bx keeps its zero.
    EXPECT_EQ(mine.bx, 0);
    Regs other;
    other.ax = 0x0100;
    dos::interrupt(m, 0x2F, other);
    EXPECT_EQ(other.ax, 0x0100);
    EXPECT_EQ(other.bx, 0xBEEF);
}

TEST(interrupt, UnknownAddressActsAsIretAndLoopsAreStopped) {
    dos::Machine m;
    // No handler is registered at this address, yet the call returns with ax unchanged instead of
    // failing.
    dos::set_vector(m, 0x60, FarPtr{0x1234, 0x5678});
    Regs r = sample_regs();
    dos::interrupt(m, 0x60, r);
    EXPECT_EQ(r.ax, 0x1111);

    // A handler chaining to its own vector.
    dos::set_vector(m, 0x61, dos::register_handler(m, [](dos::Machine& mm, Regs& rr) {
                        dos::interrupt(mm, 0x61, rr);
                    }));
    EXPECT_THROW(dos::interrupt(m, 0x61, r), dos::InterruptLoop);
    // The depth has to unwind as the exception passes through each nested call; a count left above
    // zero would bring later interrupts closer to the limit.
    EXPECT_EQ(m.interrupt_depth, 0u);
}

TEST(int21, UnknownFunctionFailsWithError1) {
    dos::Machine m;
    dos::install_dos(m);
    for (uint16_t ah : {0x00, 0x4C, 0xFF}) {
        Regs r;
        // The function number goes in the high byte, so 0x4C gives ax = 0x4C42. The error code
        // must replace the whole register, including the 0x42.
        r.ax = static_cast<uint16_t>(ah << 8 | 0x42);
        dos::interrupt(m, 0x21, r);
        EXPECT_TRUE(r.carry()) << ah;
        EXPECT_EQ(r.ax, dos::error_invalid_function) << ah;
    }
}

TEST(int21, SetAndGetDtaKeepTheFlags) {
    dos::Machine m;
    dos::install_dos(m);
    Regs get;
    get.ax = 0x2F00;
    dos::interrupt(m, 0x21, get);
    // Before any 1Ah call the default address comes back. 2Fh answers in es:bx, whereas 1Ah takes
    // its address in ds:dx.
    EXPECT_EQ((FarPtr{get.es, get.bx}), dos::default_dta);

    Regs set;
    set.ax = 0x1A00;
    set.ds = 0x2345;
    set.dx = 0x0010;
    set.flags = dos::flags_reset_value | dos::flag_carry;
    dos::interrupt(m, 0x21, set);
    EXPECT_TRUE(set.carry()); // 1Ah does not touch the carry flag
    // Clearing the registers makes sure that es and bx below come from this call and not from the
    // first one.
    get = Regs{};
    get.ax = 0x2F00;
    dos::interrupt(m, 0x21, get);
    EXPECT_EQ(get.es, 0x2345);
    EXPECT_EQ(get.bx, 0x0010);
    EXPECT_FALSE(get.carry());
}

TEST(int21, FunctionTableCanBeExtended) {
    dos::Machine m;
    dos::install_dos(m);
    // The entry is set after install_dos and is reached through the same INT 21h. set_al changes
    // the low byte only, so 0x1900 becomes 0x1902.
    dos::set_dos_function(m, 0x19, [](dos::Machine&, Regs& r) {
        r.set_al(2);
        dos::dos_ok(r);
    });
    Regs r;
    r.ax = 0x1900;
    // Carry is raised beforehand so that its clearing by dos_ok can be seen in the caller's flags.
    r.flags |= dos::flag_carry;
    dos::interrupt(m, 0x21, r);
    EXPECT_EQ(r.ax, 0x1902);
    EXPECT_FALSE(r.carry());
}

} // namespace
