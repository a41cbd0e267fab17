// The plain stretches of a text (bytes below 0x80 other than the tilde, which stand for
// themselves on both sides of every conversion), copied sixteen bytes at a time with the lanes
// of convert/lanes.h where the processor has SSE2: as bytes, as glibc's UCS-4, or from UCS-4.
// Without SSE2 they copy nothing, and the conversions go byte by byte.
#pragma once

#include "convert/lanes.h"
#include "iconv/run_state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace iconvmod {

// A character as glibc's internal form holds it: UCS-4, four bytes in the host's order.
inline void put_ucs4(std::uint8_t* to, std::uint32_t c) {
    std::memcpy(to, &c, 4);
}
inline std::uint32_t get_ucs4(const std::uint8_t* from) {
    std::uint32_t c;
    std::memcpy(&c, from, 4);
    return c;
}

#if defined(__SSE2__)

// The place in the fold programs' chunk (run_state.h) after the first `length` bytes of `v`.
inline unsigned place_after_lanes(convert::lanes16 v, unsigned length, unsigned place) {
    unsigned feeds = convert::bytes_equal(v, '\n') & ((1u << length) - 1);
    return feeds == 0 ? (place + length) % chunk_bytes
                      : length - 1 - static_cast<unsigned>(31 - __builtin_clz(feeds));
}

// Copies plain bytes from `from` to `to` while sixteen fit on both sides; gives how many. With
// `place`, also moves the place in the fold programs' chunk past them (run_state.h).
inline std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                              std::size_t room, unsigned* place) {
    std::size_t done = 0;
    while (n - done >= convert::lane_bytes && room - done >= convert::lane_bytes) {
        convert::lanes16 v = convert::load16(from + done);
        convert::store16(to + done, v);
        unsigned stops = convert::bytes_with_bit7(v) | convert::bytes_equal(v, '~');
        unsigned length = stops == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(stops));
        if (place != nullptr)
            *place = place_after_lanes(v, length, *place);
        done += length;
        if (stops != 0)
            break;
    }
    return done;
}

// Plain bytes, each written as UCS-4, while sixteen fit on both sides; gives how many bytes.
inline std::size_t copy_plain_wide(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                   std::size_t room) {
    std::size_t done = 0;
    const __m128i zero = _mm_setzero_si128();
    while (n - done >= convert::lane_bytes && room - 4 * done >= 4 * convert::lane_bytes) {
        convert::lanes16 v = convert::load16(from + done);
        __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
        std::uint8_t* at = to + 4 * done;
        convert::store16(at, _mm_unpacklo_epi16(low, zero));
        convert::store16(at + 16, _mm_unpackhi_epi16(low, zero));
        convert::store16(at + 32, _mm_unpacklo_epi16(high, zero));
        convert::store16(at + 48, _mm_unpackhi_epi16(high, zero));
        unsigned stops = convert::bytes_with_bit7(v) | convert::bytes_equal(v, '~');
        done += stops == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(stops));
        if (stops != 0)
            break;
    }
    return done;
}

// Plain characters of UCS-4 (`chars` of them at `from`), each written as its byte, while
// sixteen fit on both sides; gives how many characters, and moves `place` past them.
inline std::size_t copy_plain_narrow(const std::uint8_t* from, std::size_t chars, std::uint8_t* to,
                                     std::size_t room, unsigned& place) {
    std::size_t done = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i above_7f = _mm_set1_epi32(~0x7F);
    while (chars - done >= convert::lane_bytes && room - done >= convert::lane_bytes) {
        const std::uint8_t* at = from + 4 * done;
        __m128i q[4];
        __m128i plain[4]; // all ones in the lanes of characters below 0x80
        for (int k = 0; k < 4; ++k) {
            q[k] = convert::load16(at + 16 * k);
            plain[k] = _mm_cmpeq_epi32(_mm_and_si128(q[k], above_7f), zero);
        }
        // Exact for the characters below 0x80; the others are stops, whatever they become.
        convert::lanes16 v =
            _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
        convert::lanes16 kept = _mm_packs_epi16(_mm_packs_epi32(plain[0], plain[1]),
                                                _mm_packs_epi32(plain[2], plain[3]));
        convert::store16(to + done, v);
        unsigned stops =
            (~convert::bytes_with_bit7(kept) & convert::all_lanes) | convert::bytes_equal(v, '~');
        unsigned length = stops == 0 ? 16u : static_cast<unsigned>(__builtin_ctz(stops));
        place = place_after_lanes(v, length, place);
        done += length;
        if (stops != 0)
            break;
    }
    return done;
}

#else

inline std::size_t copy_plain(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t,
                              unsigned*) {
    return 0;
}
inline std::size_t copy_plain_wide(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t) {
    return 0;
}
inline std::size_t copy_plain_narrow(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t,
                                     unsigned&) {
    return 0;
}

#endif

} // namespace iconvmod
