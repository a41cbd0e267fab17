// Which codes of GB2312 and of Big5 are characters, as the system's iconv converts them, and to
// which code it converts each Unicode character. The tables are made when the project is built
// (make_tables.cpp asks the C library's iconv about every code and every character), so that
// the modules accept and write exactly the characters that the system's own GB2312 and BIG5
// conversions know, no more and no fewer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace iconvmod {

// GB2312 (EUC-CN): 1 at (lead & 0x7F) << 7 | (trail & 0x7F) for the two bytes of a character,
// both in 0xA1 to 0xFE; 0 elsewhere (so also for every pair of bytes below 0x21 or 0x7F). One
// byte a pair, and indexed by the bytes as HZ writes them: a single load in the decoder's loop.
extern const std::uint8_t gb2312_pairs[128 * 128];

// The Unicode characters (all in the Basic Multilingual Plane) of the same places, 0 elsewhere.
extern const std::uint16_t gb2312_unicode[128 * 128];

// Big5: 1 at (lead - 0xA1) * 157 + t for a lead of 0xA1 to 0xFE and a trail whose index t is
// that of the seven-bit form's planes (0x40 to 0x7E give 0 to 62, 0xA1 to 0xFE 63 to 156).
constexpr int big5_codes = 94 * 157;
extern const std::uint8_t big5_chars[big5_codes];
extern const std::uint16_t big5_unicode[big5_codes];

// The bytes of 0x80 to 0xFF that BIG5 takes as characters of one byte (0x00 to 0x7F always are),
// each the Unicode character of its own number.
extern const std::uint64_t big5_single_bits[2];

// From Unicode to the seven-bit text, as the system's conversion from its internal form writes
// each character of 0x80 and above: the value for character u is at codes[blocks[u >> 8] << 8 |
// (u & 0xFF)] for u up to 0xFFFF (no character above is in either charset), where block 0 is
// all zeros. A value of 0 is no character of the charset; one below 0x100 a character of that
// one byte (Big5's 0x80); any other the pair of bytes, first in the high byte, as HZ or the
// seven-bit Big5 form writes it, with `form_plane2` set for a character of plane 2.
constexpr std::uint16_t form_plane2 = 0x8000;
extern const std::uint8_t gb2312_hz_blocks[256];
extern const std::uint16_t gb2312_hz_codes[];
extern const std::uint8_t big5_form_blocks[256];
extern const std::uint16_t big5_form_codes[];

inline std::uint16_t code_of(const std::uint8_t* blocks, const std::uint16_t* codes,
                             std::uint32_t u) {
    return u > 0xFFFF ? 0 : codes[std::size_t{blocks[u >> 8]} << 8 | (u & 0xFF)];
}

// The characters that the system's conversions to both charsets take and give nothing for (the
// tag characters of Unicode), first and last; none when the first is above the last.
extern const std::uint32_t dropped_characters[2];

inline bool is_dropped(std::uint32_t u) {
    return u - dropped_characters[0] <= dropped_characters[1] - dropped_characters[0] &&
           dropped_characters[0] <= dropped_characters[1];
}

inline bool bit_at(const std::uint64_t* bits, int index) {
    return (bits[index >> 6] >> (index & 63) & 1) != 0;
}

constexpr bool in_a1_fe(std::uint8_t b) {
    return b >= 0xA1 && b <= 0xFE;
}

// A GB2312 character in HZ: the pair of 7-bit bytes, bit 7 cleared.
inline bool gb2312_hz_pair(std::uint8_t b, std::uint8_t c) {
    return ((b | c) & 0x80) == 0 && gb2312_pairs[b << 7 | c] != 0;
}

inline bool gb2312_has(std::uint8_t lead, std::uint8_t trail) {
    return (lead & trail & 0x80) != 0 && gb2312_pairs[(lead & 0x7F) << 7 | (trail & 0x7F)] != 0;
}

// The trail index of a Big5 trail byte, or -1 for a byte that is no trail.
constexpr int big5_trail_index(std::uint8_t trail) {
    if (trail >= 0x40 && trail <= 0x7E)
        return trail - 0x40;
    if (in_a1_fe(trail))
        return trail - 0x62;
    return -1;
}

// The trail index plus one of every byte, 0 for a byte that is no trail: looked up, because
// which of the two ranges a trail byte lies in is as good as random in Big5 text, and a branch
// on it would be mispredicted at every other character.
struct trail_indices {
    std::uint8_t plus_one[256];
};
constexpr trail_indices make_trail_indices() {
    trail_indices table{};
    for (int b = 0; b < 256; ++b)
        table.plus_one[b] =
            static_cast<std::uint8_t>(big5_trail_index(static_cast<std::uint8_t>(b)) + 1);
    return table;
}
inline constexpr trail_indices big5_trails = make_trail_indices();

inline bool big5_has(std::uint8_t lead, std::uint8_t trail) {
    int t = big5_trails.plus_one[trail];
    return in_a1_fe(lead) && t != 0 && big5_chars[(lead - 0xA1) * 157 + t - 1] != 0;
}

inline bool big5_single(std::uint8_t b) {
    return b < 0x80 || bit_at(big5_single_bits, b - 0x80);
}

} // namespace iconvmod
