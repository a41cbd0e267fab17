// Reading and writing the machine's memory through far pointers. Every access is checked: one
// that would touch a byte past 1 MiB throws MemoryFault and changes nothing. Multi-byte values
// are little-endian. Reads that touch the BIOS tick counter see it brought up to date first.
#pragma once

#include "dos/farptr.h"
#include "dos/machine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dos {

struct MemoryFault : std::out_of_range {
    using std::out_of_range::out_of_range;
};

uint8_t read8(Machine& m, FarPtr p);
uint16_t read16(Machine& m, FarPtr p);
uint32_t read32(Machine& m, FarPtr p);
FarPtr read_far(Machine& m, FarPtr p); // offset word, then segment word
void write8(Machine& m, FarPtr p, uint8_t v);
void write16(Machine& m, FarPtr p, uint16_t v);
void write32(Machine& m, FarPtr p, uint32_t v);
void write_far(Machine& m, FarPtr p, FarPtr v);

void read_bytes(Machine& m, FarPtr p, std::span<uint8_t> out);
void write_bytes(Machine& m, FarPtr p, std::span<const uint8_t> bytes);
void fill_bytes(Machine& m, FarPtr p, uint32_t count, uint8_t value);

// The zero-terminated string at p, without its terminator; nullopt when no zero byte comes
// within max_bytes (terminator included) or before the end of memory.
std::optional<std::string> read_string(Machine& m, FarPtr p, uint32_t max_bytes);
// s and a zero byte at p (s must not hold a zero byte of its own to be read back whole).
void write_string(Machine& m, FarPtr p, std::string_view s);

// Direct view of count bytes at p. Not refreshed: the tick counter may be stale through it.
std::span<uint8_t> memory_span(Machine& m, FarPtr p, uint32_t count);

} // namespace dos
