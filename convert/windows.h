// What the routines' AVX2 ways share that go through the text in windows of sixty-four bytes
// (big5_windows.h, hz_windows.h): masks of sixty-four bytes, bit k for byte k, and the escapes
// they store as 16-bit words.
#pragma once

#include "avx2_lanes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(KIROS_AVX2)

namespace convert::avx2 {

// Bytes from `from` to `to`.
KIROS_AVX2 inline std::uint32_t bytes_between(__m256i v, std::uint8_t from, std::uint8_t to) {
    __m256i clamped = _mm256_min_epu8(_mm256_max_epu8(v, splat(from)), splat(to));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(clamped, v)));
}

// Bytes from `from` on.
KIROS_AVX2 inline std::uint32_t bytes_from(__m256i v, std::uint8_t from) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, splat(from)), v)));
}

KIROS_AVX2 inline std::uint64_t both_halves(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::uint64_t>(low) | static_cast<std::uint64_t>(high) << 32;
}

// Two bytes, stored as one 16-bit word.
constexpr std::uint16_t two(char a, char b) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b)
                                                                         << 8);
}
KIROS_AVX2 inline void store2(std::uint8_t* at, std::uint16_t bytes) {
    std::memcpy(at, &bytes, 2);
}

constexpr std::size_t window = 64;
constexpr std::uint64_t even_bits = 0x5555555555555555;

// The bytes of a window from byte `from` on.
constexpr std::uint64_t from_byte(std::size_t from) {
    return ~std::uint64_t{0} << from;
}

} // namespace convert::avx2

#endif
