// Thirty-two text bytes at a time, in an AVX2 register: the routines' long plain stretches and
// long runs, and up to sixteen Big5 characters at once, as the sixteen-byte lanes (chunk.h and
// big5_lanes.h) do them with SSE2, for the loops of lane_loops.h. Each function here is built for
// AVX2, the rest of the program not, so it runs only inside a routine built whole for AVX2 once
// the processor has said it has it (chunk.h, lanes_path.cpp).
#pragma once

#include "big5_planes.h"
#include "writer.h"

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

// Builds one function for AVX2, whatever the rest of the program is built for. An attribute,
// which no constant can stand for.
#define KIROS_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt")))

namespace convert::avx2 {

constexpr std::size_t lane_bytes = 32;

KIROS_AVX2 inline __m256i load32(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
KIROS_AVX2 inline void store32(std::uint8_t* at, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}
KIROS_AVX2 inline __m256i splat(std::uint8_t b) {
    return _mm256_set1_epi8(static_cast<char>(b));
}
KIROS_AVX2 inline std::uint32_t bytes_equal(__m256i v, std::uint8_t b) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, splat(b))));
}
KIROS_AVX2 inline std::uint32_t bytes_with_bit7(__m256i v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}
// Bytes from 0xA1 to 0xFE: those that clamping to that range leaves as they are.
KIROS_AVX2 inline std::uint32_t bytes_a1_fe(__m256i v) {
    __m256i clamped = _mm256_min_epu8(_mm256_max_epu8(v, splat(0xA1)), splat(0xFE));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(clamped, v)));
}

// Thirty-two bytes of a stretch for copy_lanes (lane_loops.h): each copies them as they are
// (or with bit 7 cleared or set) and marks the bytes the routine has to look at itself.
struct plain_lanes { // a fold routine's plain stretch: below 0x80, tilde excepted
    static constexpr std::size_t width = lane_bytes;
    KIROS_AVX2 static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        __m256i v = load32(from);
        store32(to, v);
        return bytes_with_bit7(v) | bytes_equal(v, '~');
    }
};
struct tilde_lanes { // an unfold routine's ASCII state: up to a tilde
    static constexpr std::size_t width = lane_bytes;
    KIROS_AVX2 static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        __m256i v = load32(from);
        store32(to, v);
        return bytes_equal(v, '~');
    }
};
struct gb_run_lanes { // a run of GB2312 characters: bytes of 0xA1 to 0xFE, no FE where a pair
                      // begins; they lose bit 7
    static constexpr std::size_t width = lane_bytes;
    KIROS_AVX2 static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        __m256i v = load32(from);
        store32(to, _mm256_and_si256(v, splat(0x7F)));
        return ~bytes_a1_fe(v) | (bytes_equal(v, 0xFE) & 0x55555555u);
    }
};
template <bool lines> struct hz_run_lanes { // an HZ run: pairs up to a tilde (or a chunk's end)
    static constexpr std::size_t width = lane_bytes;
    KIROS_AVX2 static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        __m256i v = load32(from);
        store32(to, _mm256_or_si256(v, splat(0x80)));
        std::uint32_t marked = bytes_equal(v, '~');
        if (lines)
            marked |= bytes_equal(v, '\n') | bytes_equal(v, 0);
        return marked;
    }
};

// The pair routines' arithmetic in the sixteen 16-bit lanes, as fold_pairs and unfold_pairs
// (big5_lanes.h) do it in eight: how many pairs from the first one on lie in the range the lanes
// handle, their converted bytes stored (thirty-two bytes in any case).
KIROS_AVX2 inline std::size_t leading_lanes(__m256i ok) {
    auto unset = static_cast<std::uint64_t>(~static_cast<std::uint32_t>(_mm256_movemask_epi8(ok))) |
                 std::uint64_t{1} << 32;
    return static_cast<std::size_t>(__builtin_ctzll(unset)) / 2;
}
KIROS_AVX2 inline __m256i in_range16(__m256i v, int from, int to) {
    return _mm256_and_si256(_mm256_cmpgt_epi16(v, _mm256_set1_epi16(static_cast<short>(from - 1))),
                            _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(to + 1)), v));
}

KIROS_AVX2 inline std::size_t fold_pairs(const std::uint8_t* in, std::uint8_t* out,
                                         std::int16_t base) {
    __m256i v = load32(in);
    __m256i lead = _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
    __m256i trail = _mm256_srli_epi16(v, 8);
    int last_lead = base == plane1_base ? plane2_base - 1 : 0xFE;
    __m256i high = _mm256_cmpgt_epi16(trail, _mm256_set1_epi16(0x7F));
    __m256i ok = _mm256_and_si256(
        in_range16(lead, base, last_lead),
        _mm256_or_si256(in_range16(trail, 0x40, 0x7E), in_range16(trail, 0xA1, 0xFE)));
    std::size_t taken = leading_lanes(ok);
    __m256i t = _mm256_sub_epi16(_mm256_sub_epi16(trail, _mm256_set1_epi16(0x40)),
                                 _mm256_and_si256(high, _mm256_set1_epi16(0x22)));
    __m256i index =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(lead, _mm256_set1_epi16(base)),
                                            _mm256_set1_epi16(trails_per_lead)),
                         t);
    // index div 94 for index below 2^14: (index * 44621) >> 22.
    __m256i row = _mm256_srli_epi16(
        _mm256_mulhi_epu16(index, _mm256_set1_epi16(static_cast<short>(44621))), 6);
    __m256i column =
        _mm256_sub_epi16(index, _mm256_mullo_epi16(row, _mm256_set1_epi16(pairs_per_row)));
    __m256i pair =
        _mm256_or_si256(_mm256_add_epi16(row, _mm256_set1_epi16(0x21)),
                        _mm256_slli_epi16(_mm256_add_epi16(column, _mm256_set1_epi16(0x21)), 8));
    store32(out, pair);
    return taken;
}

KIROS_AVX2 inline std::size_t unfold_pairs(const std::uint8_t* in, std::uint8_t* out,
                                           std::int16_t base) {
    __m256i v = load32(in);
    __m256i first = _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
    __m256i second = _mm256_srli_epi16(v, 8);
    __m256i ok = _mm256_and_si256(in_range16(first, 0x21, 0x7D), in_range16(second, 0x21, 0x7E));
    std::size_t taken = leading_lanes(ok);
    __m256i index =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(first, _mm256_set1_epi16(0x21)),
                                            _mm256_set1_epi16(pairs_per_row)),
                         _mm256_sub_epi16(second, _mm256_set1_epi16(0x21)));
    // index div 157: (index * 53431) >> 23.
    __m256i lead = _mm256_srli_epi16(
        _mm256_mulhi_epu16(index, _mm256_set1_epi16(static_cast<short>(53431))), 7);
    __m256i t =
        _mm256_sub_epi16(index, _mm256_mullo_epi16(lead, _mm256_set1_epi16(trails_per_lead)));
    __m256i trail = _mm256_add_epi16(
        _mm256_add_epi16(t, _mm256_set1_epi16(0x40)),
        _mm256_and_si256(_mm256_cmpgt_epi16(t, _mm256_set1_epi16(62)), _mm256_set1_epi16(0x22)));
    lead = _mm256_and_si256(_mm256_add_epi16(lead, _mm256_set1_epi16(base)),
                            _mm256_set1_epi16(0x00FF));
    store32(out, _mm256_or_si256(lead, _mm256_slli_epi16(trail, 8)));
    return taken;
}

struct big5_fold {
    KIROS_AVX2 static std::size_t pairs(const std::uint8_t* in, std::uint8_t* out,
                                        std::int16_t base) {
        return fold_pairs(in, out, base);
    }
};
struct big5_unfold {
    KIROS_AVX2 static std::size_t pairs(const std::uint8_t* in, std::uint8_t* out,
                                        std::int16_t base) {
        return unfold_pairs(in, out, base);
    }
};

// Stores the pairs of the plane from `base` at position i sixteen at a time while there is
// room and all sixteen are taken, as copy_pair_lanes (big5_lanes.h) does eight. The loop is
// built for AVX2 here rather than shared with the others (lane_loops.h): shared, the Big5
// routines measured 15 to 20% slower.
template <class Pairs>
KIROS_AVX2 std::size_t copy_pair_lanes(std::span<const std::uint8_t> text, std::size_t i,
                                       writer& out, std::int16_t base) {
    while (i + lane_bytes <= text.size()) {
        std::uint8_t* to = out.reserve(lane_bytes);
        if (to == nullptr)
            break;
        std::size_t taken = 2 * Pairs::pairs(text.data() + i, to, base);
        if (taken != lane_bytes) {
            out.advance(taken);
            return i + taken;
        }
        out.advance(lane_bytes);
        i += lane_bytes;
    }
    return i;
}

} // namespace convert::avx2

#endif
