// Bounds-checked access to the machine's memory.
#include "dos/memory.h"

#include "dos/ticks.h"

#include <algorithm>
#include <cstring>

namespace dos {

namespace {

// Turns far pointers into offsets in the machine's memory and moves bytes, little-endian values
// and strings through them. The bounds check here comes before any copy, so a fault leaves memory
// as it was. It compares the start first, so the subtraction cannot wrap; a count of zero right at
// the end passes. Reads then refresh the tick counter if they touch it, while writes go straight
// to memory.
uint32_t checked(const Machine& m, FarPtr p, uint32_t count) {
    const uint32_t at = p.linear();
    if (at > m.memory.size() || count > m.memory.size() - at) {
        throw MemoryFault("memory access past 1 MiB");
    }
    return at;
}

void refresh_if_ticks(Machine& m, uint32_t at, uint32_t count) {
    // Five bytes count as the clock: the four of the counter at 46Ch and the midnight flag at
    // 470h. A word read at 46Bh overlaps them and refreshes, one at 471h does not.
    const uint32_t ticks_at = bios_ticks_address.linear();
    if (at < ticks_at + 5 && at + count > ticks_at) {
        refresh_ticks(m);
    }
}

} // namespace

std::span<uint8_t> memory_span(Machine& m, FarPtr p, uint32_t count) {
    return std::span<uint8_t>(m.memory).subspan(checked(m, p, count), count);
}

void read_bytes(Machine& m, FarPtr p, std::span<uint8_t> out) {
    const uint32_t count = static_cast<uint32_t>(out.size());
    const uint32_t at = checked(m, p, count);
    refresh_if_ticks(m, at, count);
    std::memcpy(out.data(), m.memory.data() + at, count);
}

void write_bytes(Machine& m, FarPtr p, std::span<const uint8_t> bytes) {
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    std::memcpy(m.memory.data() + checked(m, p, count), bytes.data(), count);
}

void fill_bytes(Machine& m, FarPtr p, uint32_t count, uint8_t value) {
    std::memset(m.memory.data() + checked(m, p, count), value, count);
}

uint8_t read8(Machine& m, FarPtr p) {
    uint8_t b[1];
    read_bytes(m, p, b);
    return b[0];
}

uint16_t read16(Machine& m, FarPtr p) {
    uint8_t b[2];
    read_bytes(m, p, b);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t read32(Machine& m, FarPtr p) {
    uint8_t b[4];
    read_bytes(m, p, b);
    // Each byte is widened first, since a top byte of 80h or more shifted as an int would reach
    // the sign bit.
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

FarPtr read_far(Machine& m, FarPtr p) {
    return far_from_u32(read32(m, p));
}

void write8(Machine& m, FarPtr p, uint8_t v) {
    write_bytes(m, p, std::span(&v, 1));
}

void write16(Machine& m, FarPtr p, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    write_bytes(m, p, b);
}

void write32(Machine& m, FarPtr p, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    write_bytes(m, p, b);
}

void write_far(Machine& m, FarPtr p, FarPtr v) {
    write32(m, p, far_to_u32(v));
}

std::optional<std::string> read_string(Machine& m, FarPtr p, uint32_t max_bytes) {
    // Only the start has to lie in memory. The limit is then cut to what is left, so a search at
    // FFFFEh with a limit of 16 looks at two bytes and gives nullopt rather than a fault.
    const uint32_t at = checked(m, p, 0);
    const uint32_t count = std::min<uint32_t>(max_bytes, m.memory.size() - at);
    refresh_if_ticks(m, at, count);
    const auto first = m.memory.begin() + at;
    const auto end = std::find(first, first + count, uint8_t{0});
    if (end == first + count) {
        return std::nullopt;
    }
    return std::string(first, end);
}

void write_string(Machine& m, FarPtr p, std::string_view s) {
    const uint32_t count = static_cast<uint32_t>(s.size());
    // Text and terminator are checked as one, so a string whose zero byte would not fit writes
    // nothing.
    const uint32_t at = checked(m, p, count + 1);
    std::memcpy(m.memory.data() + at, s.data(), count);
    m.memory[at + count] = 0;
}

} // namespace dos
