// Thirty-two text bytes at a time, in an AVX2 register: the routines' long plain stretches and
// long runs, and up to sixteen Big5 characters at once, as the sixteen-byte lanes (chunk.h and
// big5_lanes.h) do them with SSE2, for the loops of lane_loops.h. Each function here is built for
// AVX2, the rest of the program not, so it runs only inside a routine built whole for AVX2 once
// the processor has said it has it (chunk.h, lanes_path.cpp).
#pragma once

#include "convert/big5_planes.h"
#include "convert/writer.h"

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace convert {
// The thirty-two-byte routines are built beside the others wherever the compiler can target
// AVX2 in single functions; the processor is asked at run time whether it has it.
constexpr bool have_avx2_lanes = true;
} // namespace convert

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

// A vector the compiler cannot see into. Multiplied by it, the lanes are multiplied (one
// instruction) rather than shifted and added (several); kept in a register or read from memory,
// it is not built anew inside a loop.
KIROS_AVX2 inline __m256i opaque(__m256i v) {
    __asm__("" : "+x"(v));
    return v;
}

// The constants of the pair arithmetic, made once. A fold's index is lead * 157 + trail - offset,
// where offset = base * 157 + 0x40, and 0x22 more for a trail with bit 7 set; its row is
// (index * 44621) >> 22 (index div 94 for an index below 2^14), and the pair (row + 0x21) |
// (index - 94 * row + 0x21) << 8, which is 0x2121 + (index << 8) + row * (1 - 94 * 256) in 16
// bits. An unfold's index is first * 94 + second - (0x21 * 94 + 0x21); its lead (index * 53431)
// >> 23 (index div 157), its trail t = index - 157 * lead, plus 0x40 and 0x22 more from t = 63 on.
struct pair_constants {
    __m256i low_bytes, per_lead, high_trail, per_row, row_in_pair, first_pair, per_pair_row,
        pair_offset, per_big5_lead, last_low_trail;
};

KIROS_AVX2 inline pair_constants make_pair_constants() {
    pair_constants c;
    c.low_bytes = opaque(_mm256_set1_epi16(0x00FF));
    c.per_lead = opaque(_mm256_set1_epi16(trails_per_lead));
    c.high_trail = opaque(_mm256_set1_epi16(0x22));
    c.per_row = opaque(_mm256_set1_epi16(static_cast<short>(44621)));
    c.row_in_pair = opaque(_mm256_set1_epi16(static_cast<short>(1 - pairs_per_row * 256)));
    c.first_pair = opaque(_mm256_set1_epi16(0x2121));
    c.per_pair_row = opaque(_mm256_set1_epi16(pairs_per_row));
    c.pair_offset = opaque(_mm256_set1_epi16(0x21 * pairs_per_row + 0x21));
    c.per_big5_lead = opaque(_mm256_set1_epi16(static_cast<short>(53431)));
    c.last_low_trail = opaque(_mm256_set1_epi16(62));
    return c;
}

// The fold's offset for the plane from `base`.
KIROS_AVX2 inline __m256i fold_offset(std::int16_t base) {
    return _mm256_set1_epi16(static_cast<short>(base * trails_per_lead + 0x40));
}

// The pairs of the plane whose fold_offset is `offset` that the Big5 characters in the sixteen
// 16-bit lanes of `v` fold to, whatever the bytes.
KIROS_AVX2 inline __m256i fold_pair_bytes(__m256i v, __m256i offset, const pair_constants& c) {
    __m256i lead = _mm256_and_si256(v, c.low_bytes);
    __m256i trail = _mm256_srli_epi16(v, 8);
    offset = _mm256_add_epi16(offset, _mm256_and_si256(_mm256_srai_epi16(v, 15), c.high_trail));
    __m256i index =
        _mm256_sub_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lead, c.per_lead), trail), offset);
    __m256i row = _mm256_srli_epi16(_mm256_mulhi_epu16(index, c.per_row), 6);
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(index, 8), c.first_pair),
                            _mm256_mullo_epi16(row, c.row_in_pair));
}

KIROS_AVX2 inline std::size_t fold_pairs(const std::uint8_t* in, std::uint8_t* out,
                                         std::int16_t base) {
    __m256i v = load32(in);
    __m256i lead = _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
    __m256i trail = _mm256_srli_epi16(v, 8);
    int last_lead = base == plane1_base ? plane2_base - 1 : 0xFE;
    __m256i ok = _mm256_and_si256(
        in_range16(lead, base, last_lead),
        _mm256_or_si256(in_range16(trail, 0x40, 0x7E), in_range16(trail, 0xA1, 0xFE)));
    store32(out, fold_pair_bytes(v, fold_offset(base), make_pair_constants()));
    return leading_lanes(ok);
}

// The Big5 characters that the pairs of the plane from `base` (in all lanes) in the sixteen
// 16-bit lanes of `v` unfold to, whatever the bytes.
KIROS_AVX2 inline __m256i unfold_pair_bytes(__m256i v, __m256i base, const pair_constants& c) {
    __m256i first = _mm256_and_si256(v, c.low_bytes);
    __m256i second = _mm256_srli_epi16(v, 8);
    __m256i index = _mm256_sub_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(first, c.per_pair_row), second), c.pair_offset);
    __m256i lead = _mm256_srli_epi16(_mm256_mulhi_epu16(index, c.per_big5_lead), 7);
    __m256i t = _mm256_sub_epi16(index, _mm256_mullo_epi16(lead, c.per_lead));
    __m256i trail =
        _mm256_add_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(0x40)),
                         _mm256_and_si256(_mm256_cmpgt_epi16(t, c.last_low_trail), c.high_trail));
    // Of a lead byte past 0xFF (a pair no fold writes) the low 8 bits are kept, as the callers
    // of the pair routines keep them.
    lead = _mm256_and_si256(_mm256_add_epi16(lead, base), c.low_bytes);
    return _mm256_or_si256(lead, _mm256_slli_epi16(trail, 8));
}

KIROS_AVX2 inline std::size_t unfold_pairs(const std::uint8_t* in, std::uint8_t* out,
                                           std::int16_t base) {
    __m256i v = load32(in);
    __m256i first = _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
    __m256i second = _mm256_srli_epi16(v, 8);
    __m256i ok = _mm256_and_si256(in_range16(first, 0x21, 0x7D), in_range16(second, 0x21, 0x7E));
    store32(out, unfold_pair_bytes(v, _mm256_set1_epi16(base), make_pair_constants()));
    return leading_lanes(ok);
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

#else

namespace convert {
constexpr bool have_avx2_lanes = false;
} // namespace convert

#endif
