// Machine memory: far pointers, bounds, strings (dos/memory.h), far data (dos/far_heap.h) and
// the BIOS tick counter (dos/ticks.h).
#include "dos/far_heap.h"
#include "dos/machine.h"
#include "dos/memory.h"
#include "dos/ticks.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using dos::FarPtr;

TEST(far_ptr, LinearAddressAndWrap) {
    // The segment counts 16-byte paragraphs: 0x40 * 16 + 0x6C = 0x46C.
    EXPECT_EQ((FarPtr{0x0040, 0x006C}.linear()), 0x46Cu);
    EXPECT_EQ((FarPtr{0x1234, 0x0010}.linear()), (FarPtr{0x1235, 0x0000}.linear()));
    // The sum is not wrapped at 1 MiB, which lets the memory functions see that such an address is
    // out of range.
    EXPECT_EQ((FarPtr{0xFFFF, 0xFFFF}.linear()), 0x10FFEFu);
    // Only the offset wraps: 0xFFFE + 3 = 0x10001 keeps 0x0001, and no carry goes into the
    // segment.
    EXPECT_EQ(dos::far_add(FarPtr{0x2000, 0xFFFE}, 3), (FarPtr{0x2000, 0x0001}));
    EXPECT_EQ(dos::far_from_u32(0x12345678), (FarPtr{0x1234, 0x5678}));
}

TEST(memory, ValuesAreLittleEndianAndAliasAcrossSegments) {
    dos::Machine m;
    // The bytes 44 33 22 11 start at linear 0x20010, which is also 2001:0000, so both pointers
    // reach the same data.
    dos::write32(m, FarPtr{0x2000, 0x0010}, 0x11223344);
    EXPECT_EQ(dos::read8(m, FarPtr{0x2001, 0x0000}), 0x44);
    EXPECT_EQ(dos::read16(m, FarPtr{0x2000, 0x0012}), 0x1122);
    EXPECT_EQ(dos::read32(m, FarPtr{0x2001, 0x0000}), 0x11223344u);
    dos::write_far(m, FarPtr{0x3000, 0}, FarPtr{0xF000, 0x1234});
    EXPECT_EQ(dos::read16(m, FarPtr{0x3000, 0}), 0x1234); // offset word first
    EXPECT_EQ(dos::read_far(m, FarPtr{0x3000, 0}), (FarPtr{0xF000, 0x1234}));
}

TEST(memory, AccessPastOneMebibyteThrowsAndWritesNothing) {
    dos::Machine m;
    dos::write8(m, FarPtr{0xFFFF, 0x000F}, 7); // the last byte
    EXPECT_EQ(dos::read8(m, FarPtr{0xFFFF, 0x000F}), 7);
    EXPECT_THROW(dos::read8(m, FarPtr{0xFFFF, 0x0010}), dos::MemoryFault);
    // The first byte of this word would fit and the second would not. The 7 read back below shows
    // that the range is checked before anything is stored.
    EXPECT_THROW(dos::write16(m, FarPtr{0xFFFF, 0x000F}, 0xABCD), dos::MemoryFault);
    EXPECT_EQ(dos::read8(m, FarPtr{0xFFFF, 0x000F}), 7);
    // The four letters fit exactly, but the closing zero would fall one byte past the end.
    EXPECT_THROW(dos::write_string(m, FarPtr{0xFFFF, 0x000C}, "abcd"), dos::MemoryFault);
    EXPECT_THROW(dos::memory_span(m, FarPtr{0xFFFF, 0}, 17), dos::MemoryFault);
}

TEST(memory, StringsRoundTripAndStopAtTheLimit) {
    dos::Machine m;
    dos::write_string(m, FarPtr{0x2000, 0}, "C:\\OUT\\A.DIC");
    EXPECT_EQ(dos::read_string(m, FarPtr{0x2000, 0}, 64), "C:\\OUT\\A.DIC");
    EXPECT_EQ(dos::read_string(m, FarPtr{0x2000, 0}, 13), "C:\\OUT\\A.DIC"); // zero fits
    // The limit counts the zero: 12 characters need 13 bytes. A string cut short gives nullopt,
    // not its first part.
    EXPECT_EQ(dos::read_string(m, FarPtr{0x2000, 0}, 12), std::nullopt);
    dos::fill_bytes(m, FarPtr{0xFFFF, 0}, 16, 'x'); // no zero before the end of memory
    // Running into the end of memory also gives nullopt here, not a MemoryFault.
    EXPECT_EQ(dos::read_string(m, FarPtr{0xFFFF, 0}, 1000), std::nullopt);
}

TEST(far_heap, BlocksAreDisjointZeroedAndReused) {
    dos::Machine m;
    const FarPtr a = dos::far_alloc(m, 20);
    const FarPtr b = dos::far_alloc(m, 1);
    EXPECT_EQ(a, (FarPtr{dos::far_heap_first_segment, 0}));
    EXPECT_EQ(b.seg, a.seg + 2); // 20 bytes take two paragraphs
    // The block is dirtied before it is freed, so the zero read after the next allocation proves
    // that far_alloc clears it.
    dos::fill_bytes(m, a, 20, 0xEE);
    dos::far_free(m, a);
    // 32 bytes fill exactly the two paragraphs that a gave back, in front of b.
    const FarPtr c = dos::far_alloc(m, 32);
    EXPECT_EQ(c, a);
    EXPECT_EQ(dos::read32(m, c), 0u);
    EXPECT_EQ(dos::read_string(m, dos::far_string(m, "out.dic"), 8), "out.dic");
}

TEST(far_heap, ExhaustionThrowsAndFarBlockGivesBack) {
    dos::Machine m;
    // One byte more than the 64 KiB that a 16-bit offset can reach.
    EXPECT_THROW(dos::far_alloc(m, 0x10001), std::bad_alloc);
    std::vector<FarPtr> blocks;
    for (int i = 0; i < 9; ++i) { // 9 * 64 KiB = 576 KiB, all there is
        blocks.push_back(dos::far_alloc(m, 0x10000));
    }
    EXPECT_THROW(dos::far_alloc(m, 16), std::bad_alloc);
    // A block from the middle leaves a single hole, so the next allocation can only land there.
    dos::far_free(m, blocks[4]);
    {
        const dos::FarBlock block(m, "name");
        EXPECT_EQ(block.ptr(), blocks[4]);
    }
    // The full 64 KiB fits again only because the FarBlock freed its memory at the closing brace.
    EXPECT_EQ(dos::far_alloc(m, 0x10000), blocks[4]);
}

TEST(bios_ticks, ConversionFromTimeOfDay) {
    struct Case {
        uint32_t ms;
        uint32_t ticks;
    };
    // Ticks are rounded down: 54 ms is just short of one tick and 55 ms just past it. The last
    // millisecond of the day gives 1573039, one below the 1573040 ticks of a full day.
    for (const Case c : {Case{0, 0}, Case{54, 0}, Case{55, 1}, Case{1000, 18}, Case{10000, 182},
                         Case{3600000, 65543}, Case{86399000, 1573021}, Case{86399999, 1573039}}) {
        EXPECT_EQ(dos::ticks_for_ms(c.ms), c.ticks) << c.ms;
    }
}

TEST(bios_ticks, SetCountIsWhatMemoryHolds) {
    dos::Machine m;
    dos::set_bios_ticks(m, 0x00123456);
    EXPECT_EQ(dos::read32(m, dos::bios_ticks_address), 0x00123456u);
    // The high word of the count lies two bytes after the low one, at 0040:006E.
    EXPECT_EQ(dos::read16(m, FarPtr{0x0040, 0x006E}), 0x0012);
    EXPECT_EQ(dos::bios_ticks(m), 0x00123456u);
}

TEST(bios_ticks, FollowsTheHostClock) {
    dos::Machine m;
    // A value no time of day can give, so a count below ticks_per_day must have come from the
    // clock.
    dos::set_bios_ticks(m, 0xFFFFFFFF);
    dos::follow_host_clock(m);
    const uint32_t ticks = dos::read32(m, dos::bios_ticks_address);
    EXPECT_LT(ticks, dos::ticks_per_day);
    dos::write32(m, dos::bios_ticks_address, 0xFFFFFFFF); // a stray write does not stick
    EXPECT_LT(dos::read32(m, dos::bios_ticks_address), dos::ticks_per_day);
}

} // namespace
