// Which codes of GB2312 and of Big5 are characters, as the system's iconv converts them. The
// tables are made when the project is built (make_tables.cpp asks the C library's iconv about
// every code), so that the modules accept and write exactly the characters that the system's
// own GB2312 and BIG5 conversions know, no more and no fewer.
#pragma once

#include <cstdint>

namespace iconvmod {

// GB2312 (EUC-CN): bit (lead - 0xA1) * 94 + (trail - 0xA1) for the two bytes of a character,
// both in 0xA1 to 0xFE.
constexpr int gb2312_codes = 94 * 94;
extern const std::uint64_t gb2312_bits[(gb2312_codes + 63) / 64];

// Big5: bit (lead - 0xA1) * 157 + t for a lead of 0xA1 to 0xFE and a trail whose index t is
// that of the seven-bit form's planes (0x40 to 0x7E give 0 to 62, 0xA1 to 0xFE 63 to 156).
constexpr int big5_codes = 94 * 157;
extern const std::uint64_t big5_bits[(big5_codes + 63) / 64];

// The bytes of 0x80 to 0xFF that BIG5 takes as characters of one byte (0x00 to 0x7F always are).
extern const std::uint64_t big5_single_bits[2];

inline bool bit_at(const std::uint64_t* bits, int index) {
    return (bits[index >> 6] >> (index & 63) & 1) != 0;
}

constexpr bool in_a1_fe(std::uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}

inline bool gb2312_has(std::uint8_t lead, std::uint8_t trail) {
    return in_a1_fe(lead) && in_a1_fe(trail) &&
           bit_at(gb2312_bits, (lead - 0xA1) * 94 + (trail - 0xA1));
}

// The trail index of a Big5 trail byte, or -1 for a byte that is no trail.
constexpr int big5_trail_index(std::uint8_t trail) {
    if (trail >= 0x40 && trail <= 0x7E)
        return trail - 0x40;
    if (in_a1_fe(trail))
        return trail - 0x62;
    return -1;
}

inline bool big5_has(std::uint8_t lead, std::uint8_t trail) {
    int t = big5_trail_index(trail);
    return in_a1_fe(lead) && t >= 0 && bit_at(big5_bits, (lead - 0xA1) * 157 + t);
}

inline bool big5_single(std::uint8_t b) {
    return b < 0x80 || bit_at(big5_single_bits, b - 0x80);
}

} // namespace iconvmod
