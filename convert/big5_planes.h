// The two planes of the seven-bit Big5 form, and the pair routines that move a character
// between its Big5 bytes and its pair of printable bytes in a plane.
//
// Big5 has 157 trail bytes per lead byte (0x40 to 0x7E, then 0xA1 to 0xFE). A plane numbers its
// characters lead by lead, 157 to a lead, and lays the numbers out again in rows of 94 printable
// bytes from 0x21. Plane 1 holds the leads 0xA1 to 0xC8 (6280 characters, first bytes 0x21 to
// 0x63), plane 2 the leads 0xC9 to 0xFE (8478 characters, first bytes 0x21 to 0x7B): a pair
// never begins with a tilde, so a pair is never taken for an escape.
#pragma once

#include <cstdint>

namespace convert {

constexpr std::int16_t plane1_base = 0xA1;
constexpr std::int16_t plane2_base = 0xC9;
constexpr std::int16_t trails_per_lead = 157;
constexpr std::int16_t pairs_per_row = 94;

constexpr bool is_big5_lead(std::uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}
constexpr bool is_big5_trail(std::uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

// An index divided by 94 and by 157 without a division: a multiplication by the reciprocal,
// exact for every index from 0 to 59970 and from 0 to 65535. A negative index (bytes no fold
// wrote) is divided, truncating toward zero.
constexpr int per_row(int index) {
    return index >= 0 && index < 59971
               ? static_cast<int>(static_cast<std::uint32_t>(index) * 44621u >> 22)
               : index / pairs_per_row;
}
constexpr int per_lead(int index) {
    return index >= 0 && index < 65536
               ? static_cast<int>(static_cast<std::uint32_t>(index) * 53431u >> 23)
               : index / trails_per_lead;
}

// The pair routines work on byte values 0 to 255 held in signed 16-bit integers and replace
// them in place; callers keep the low 8 bits of each result. For such values every step fits in
// 16 bits. The way back is also given bytes that no fold wrote (a run cut short, a damaged
// file): division then truncates toward zero and a remainder takes the dividend's sign, and
// whatever that yields is the result.
constexpr void big5_to_plane(std::int16_t& lead, std::int16_t& trail, std::int16_t base) {
    int t = (trail & 0x80) == 0 ? trail - 0x40 : trail - 0x62;
    int index = (lead - base) * trails_per_lead + t;
    int row = per_row(index);
    lead = static_cast<std::int16_t>(row + 0x21);
    trail = static_cast<std::int16_t>(index - row * pairs_per_row + 0x21);
}

constexpr void plane_to_big5(std::int16_t& first, std::int16_t& second, std::int16_t base) {
    int index = (first - 0x21) * pairs_per_row + (second - 0x21);
    int lead = per_lead(index);
    int t = index - lead * trails_per_lead;
    first = static_cast<std::int16_t>(lead + base);
    second = static_cast<std::int16_t>(t <= 62 ? t + 0x40 : t + 0x62);
}

constexpr void big5_to_plane1(std::int16_t& lead, std::int16_t& trail) {
    big5_to_plane(lead, trail, plane1_base);
}
constexpr void big5_to_plane2(std::int16_t& lead, std::int16_t& trail) {
    big5_to_plane(lead, trail, plane2_base);
}
constexpr void plane1_to_big5(std::int16_t& first, std::int16_t& second) {
    plane_to_big5(first, second, plane1_base);
}
constexpr void plane2_to_big5(std::int16_t& first, std::int16_t& second) {
    plane_to_big5(first, second, plane2_base);
}

} // namespace convert
