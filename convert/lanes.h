// Sixteen text bytes at a time, in an SSE2 register: the tests the routines make on every byte
// of a long plain stretch or a long run, answered for sixteen bytes at once as a bit mask (bit k
// for byte k). Where SSE2 is missing, `have_lanes` is false and the routines go byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace convert {

constexpr std::size_t lane_bytes = 16;

#if defined(__SSE2__)

constexpr bool have_lanes = true;

using lanes16 = __m128i;

inline lanes16 load16(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
inline void store16(std::uint8_t* at, lanes16 v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
inline lanes16 splat(std::uint8_t b) {
    return _mm_set1_epi8(static_cast<char>(b));
}

inline unsigned bytes_equal(lanes16 v, std::uint8_t b) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, splat(b))));
}
inline unsigned bytes_with_bit7(lanes16 v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}

// Bytes from 0xA1 to 0xFE: those that clamping to that range leaves as they are.
inline unsigned bytes_a1_fe(lanes16 v) {
    lanes16 clamped = _mm_min_epu8(_mm_max_epu8(v, splat(0xA1)), splat(0xFE));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(clamped, v)));
}

inline lanes16 clear_bit7(lanes16 v) {
    return _mm_and_si128(v, splat(0x7F));
}
inline lanes16 set_bit7(lanes16 v) {
    return _mm_or_si128(v, splat(0x80));
}

#else

constexpr bool have_lanes = false;

#endif

constexpr unsigned all_lanes = 0xFFFF;
constexpr unsigned even_lanes = 0x5555; // the first byte of each pair

} // namespace convert
