// Eight text bytes at a time: tests on a 64-bit word that holds them, the first byte lowest.
// The routines use them to cross long plain stretches and runs quickly; every answer is the
// same as testing the bytes one by one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace convert {

static_assert(std::endian::native == std::endian::little);

constexpr std::size_t word_bytes = 8;
constexpr std::uint64_t low_bits = 0x0101010101010101;
constexpr std::uint64_t high_bits = 0x8080808080808080;

inline std::uint64_t load_word(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, word_bytes);
    return word;
}

// The high bit of every byte that is zero. Bytes above a zero byte may be marked as well, so
// only the lowest mark is exact; that is the one the callers look at.
constexpr std::uint64_t zero_bytes(std::uint64_t word) {
    return (word - low_bits) & ~word & high_bits;
}

constexpr std::uint64_t bytes_equal(std::uint64_t word, std::uint8_t b) {
    return zero_bytes(word ^ (low_bits * b));
}

// The position of the lowest marked byte of a non-zero mark word.
constexpr std::size_t first_marked(std::uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// The high bit of every byte that lies in 0xA1 to 0xFE: bit 7 set, and the low seven bits from
// 0x21 to 0x7E (adding 0x5F reaches bit 7 from 0x21 on, adding 1 reaches it only at 0x7F; no
// carry crosses a byte). Exact for every byte.
constexpr std::uint64_t a1_fe_bytes(std::uint64_t word) {
    std::uint64_t low = word & ~high_bits;
    return word & (low + low_bits * 0x5F) & ~(low + low_bits) & high_bits;
}

// The high bit of every byte that is a Big5 trail byte: 0x40 to 0x7E, or 0xA1 to 0xFE, that is
// the low seven bits from 0x40 (from 0x21 when bit 7 is set) to 0x7E. Exact for every byte.
constexpr std::uint64_t big5_trail_bytes(std::uint64_t word) {
    std::uint64_t low = word & ~high_bits;
    std::uint64_t from_40 = low + low_bits * 0x40, from_21 = low + low_bits * 0x5F;
    return ((~word & from_40) | (word & from_21)) & ~(low + low_bits) & high_bits;
}

// The even bytes (the first of each pair) and the odd ones.
constexpr std::uint64_t even_bytes = 0x00FF00FF00FF00FF;
constexpr std::uint64_t odd_bytes = ~even_bytes;

} // namespace convert
