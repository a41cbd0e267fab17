// Up to eight Big5 characters at a time inside a run: the pair routines' arithmetic done in the
// eight 16-bit lanes of an SSE2 register, one character to a lane. The functions take the pairs
// from the first one on as long as their bytes are in the range that the lanes handle, and give
// how many they took; for those the result is the pair routines' to the byte (the division by 94
// or 157 is a multiplication by a reciprocal, exact for every index that occurs). Sixteen bytes
// are stored in any case; those past the pairs taken are written over later. Where SSE2 is
// missing, the functions take nothing and the routines go pair by pair.
#pragma once

#include "convert/avx2_lanes.h"
#include "convert/big5_planes.h"
#include "convert/chunk.h"
#include "convert/lanes.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace convert {

#if defined(__SSE2__)

namespace big5_lanes {

inline __m128i in_range(__m128i v, int from, int to) {
    return _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(static_cast<short>(from - 1))),
                         _mm_cmplt_epi16(v, _mm_set1_epi16(static_cast<short>(to + 1))));
}

// How many lanes from the first are set.
inline std::size_t leading_set(__m128i mask) {
    auto unset = static_cast<unsigned>(~_mm_movemask_epi8(mask)) | 0x10000u;
    return static_cast<std::size_t>(__builtin_ctz(unset)) / 2;
}

} // namespace big5_lanes

// Folds the characters of the plane with lead bytes from `base` that begin at `in` (at most
// eight) into their pairs at `out`; gives how many.
inline std::size_t fold_pairs(const std::uint8_t* in, std::uint8_t* out, std::int16_t base) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    __m128i lead = _mm_and_si128(v, _mm_set1_epi16(0x00FF));
    __m128i trail = _mm_srli_epi16(v, 8);
    int last_lead = base == plane1_base ? plane2_base - 1 : 0xFE;
    __m128i high = _mm_cmpgt_epi16(trail, _mm_set1_epi16(0x7F));
    __m128i ok = _mm_and_si128(big5_lanes::in_range(lead, base, last_lead),
                               _mm_or_si128(big5_lanes::in_range(trail, 0x40, 0x7E),
                                            big5_lanes::in_range(trail, 0xA1, 0xFE)));
    std::size_t taken = big5_lanes::leading_set(ok);
    // t = trail - 0x40, less 0x22 more when bit 7 is set; index = (lead - base) * 157 + t.
    __m128i t = _mm_sub_epi16(_mm_sub_epi16(trail, _mm_set1_epi16(0x40)),
                              _mm_and_si128(high, _mm_set1_epi16(0x22)));
    __m128i index = _mm_add_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(lead, _mm_set1_epi16(base)), _mm_set1_epi16(trails_per_lead)),
        t);
    // index div 94 for index below 2^14: (index * 44621) >> 22.
    __m128i row =
        _mm_srli_epi16(_mm_mulhi_epu16(index, _mm_set1_epi16(static_cast<short>(44621))), 6);
    __m128i column = _mm_sub_epi16(index, _mm_mullo_epi16(row, _mm_set1_epi16(pairs_per_row)));
    __m128i pair = _mm_or_si128(_mm_add_epi16(row, _mm_set1_epi16(0x21)),
                                _mm_slli_epi16(_mm_add_epi16(column, _mm_set1_epi16(0x21)), 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pair);
    return taken;
}

// Unfolds the pairs at `in` (at most eight) of the plane with lead bytes from `base` into Big5
// at `out`, as long as both bytes lie in 0x21 to 0x7E and the first is no tilde (so the pair is
// no escape, and holds no line feed or NUL); gives how many.
inline std::size_t unfold_pairs(const std::uint8_t* in, std::uint8_t* out, std::int16_t base) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    __m128i first = _mm_and_si128(v, _mm_set1_epi16(0x00FF));
    __m128i second = _mm_srli_epi16(v, 8);
    __m128i ok = _mm_and_si128(big5_lanes::in_range(first, 0x21, 0x7D),
                               big5_lanes::in_range(second, 0x21, 0x7E));
    std::size_t taken = big5_lanes::leading_set(ok);
    // index = (first - 0x21) * 94 + (second - 0x21), at most 8835.
    __m128i index = _mm_add_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(first, _mm_set1_epi16(0x21)), _mm_set1_epi16(pairs_per_row)),
        _mm_sub_epi16(second, _mm_set1_epi16(0x21)));
    // index div 157: (index * 53431) >> 23.
    __m128i lead =
        _mm_srli_epi16(_mm_mulhi_epu16(index, _mm_set1_epi16(static_cast<short>(53431))), 7);
    __m128i t = _mm_sub_epi16(index, _mm_mullo_epi16(lead, _mm_set1_epi16(trails_per_lead)));
    // trail = t + 0x40, and 0x22 more from t = 63 on.
    __m128i trail =
        _mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(0x40)),
                      _mm_and_si128(_mm_cmpgt_epi16(t, _mm_set1_epi16(62)), _mm_set1_epi16(0x22)));
    // Of a lead byte past 0xFF (a pair no fold writes) the low 8 bits are kept, as the callers
    // of the pair routines keep them.
    lead = _mm_and_si128(_mm_add_epi16(lead, _mm_set1_epi16(base)), _mm_set1_epi16(0x00FF));
    __m128i big5 = _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), big5);
    return taken;
}

#else

inline std::size_t fold_pairs(const std::uint8_t*, std::uint8_t*, std::int16_t) {
    return 0;
}
inline std::size_t unfold_pairs(const std::uint8_t*, std::uint8_t*, std::int16_t) {
    return 0;
}

#endif

// Stores the pairs of the plane from `base` at position i eight at a time with `pairs`
// (fold_pairs or unfold_pairs) while there is room and all eight are taken; gives the position
// reached, past the pairs taken of the last eight.
template <lanes_path way, class Pairs>
std::size_t copy_pair_lanes(std::span<const std::uint8_t> text, std::size_t i, writer& out,
                            std::int16_t base, Pairs pairs) {
#if defined(KIROS_AVX2)
    if constexpr (way == lanes_path::avx2) {
        if (pairs == fold_pairs)
            return avx2::copy_pair_lanes<avx2::big5_fold>(text, i, out, base);
        return avx2::copy_pair_lanes<avx2::big5_unfold>(text, i, out, base);
    }
#endif
    if constexpr (way != lanes_path::sse2)
        return i;
    while (i + lane_bytes <= text.size()) {
        std::uint8_t* to = out.reserve(lane_bytes);
        if (to == nullptr)
            break;
        std::size_t taken = 2 * pairs(text.data() + i, to, base);
        if (taken != lane_bytes) {
            out.advance(taken);
            return i + taken;
        }
        // A constant step, so that the next load need not wait for this one's count.
        out.advance(lane_bytes);
        i += lane_bytes;
    }
    return i;
}

} // namespace convert
