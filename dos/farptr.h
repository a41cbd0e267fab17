// Real-mode far pointers: a segment:offset pair naming a byte of the machine's 1 MiB memory.
#pragma once

#include <cstdint>

namespace dos {

struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;

    // Linear address seg * 16 + off; may lie past 1 MiB (up to 10FFEFh), which every memory
    // access rejects.
    constexpr uint32_t linear() const { return uint32_t{seg} * 16u + off; }
    constexpr bool is_null() const { return seg == 0 && off == 0; }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// p moved by n bytes within its segment, as near-pointer arithmetic does (the offset wraps).
constexpr FarPtr far_add(FarPtr p, uint32_t n) {
    return FarPtr{p.seg, static_cast<uint16_t>(p.off + n)};
}

// The far pointer stored in memory as offset word then segment word, as a 32-bit value.
constexpr FarPtr far_from_u32(uint32_t v) {
    return FarPtr{static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v & 0xFFFFu)};
}
constexpr uint32_t far_to_u32(FarPtr p) {
    return uint32_t{p.seg} << 16 | p.off;
}

} // namespace dos
