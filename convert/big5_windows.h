// The Big5 routines' AVX2 way through text of any mix, sixty-four bytes (a window) at a time.
//
// The windows lie one after the other, wherever the runs and words of the text begin and end:
// what a window holds (tildes, bytes that begin a character, the characters of each plane) is
// found from its bytes' masks before the window before it is written, and so never waits for
// it. Within a window the routine goes from one place where something changes to the next (a
// run's start, end or change of plane, a tilde, a byte that begins no character), found in the
// masks, and stores each stretch between two such places at once, converted. A way that went
// from place to place without windows, each place found from the bytes after the one before,
// measured a quarter slower: every step waited for the one before it.
#pragma once

#include "avx2_lanes.h"
#include "big5_planes.h"
#include "routines.h"
#include "windows.h"
#include "writer.h"

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(KIROS_AVX2)

namespace convert::avx2 {

// What a fold looks at in sixty-four bytes, bit k for byte k.
struct fold_window {
    std::uint64_t stops; // outside a run: bytes with bit 7 set, and tildes
    std::uint64_t tildes;
    std::uint64_t pairs;  // lead bytes with a trail byte after them: a character, where one begins
    std::uint64_t plane1; // of those, the characters of plane 1
    std::uint64_t plane2;
};

// The window of the sixty-four bytes at `at`, and of the byte after them.
KIROS_AVX2 inline fold_window fold_window_at(const std::uint8_t* at) {
    __m256i low = load32(at);
    __m256i high = load32(at + lane_bytes);
    fold_window w;
    std::uint64_t leads = both_halves(bytes_a1_fe(low), bytes_a1_fe(high));
    std::uint64_t trails =
        leads | both_halves(bytes_between(low, 0x40, 0x7E), bytes_between(high, 0x40, 0x7E));
    std::uint64_t last = is_big5_trail(at[window]) ? 1 : 0;
    w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
    w.stops = both_halves(bytes_with_bit7(low), bytes_with_bit7(high)) | w.tildes;
    w.pairs = leads & (trails >> 1 | last << 63);
    std::uint64_t from_plane2 =
        both_halves(bytes_from(low, plane2_base), bytes_from(high, plane2_base));
    w.plane1 = w.pairs & ~from_plane2;
    w.plane2 = w.pairs & from_plane2;
    return w;
}

// fold_big5 from position i, outside a run, sixty-four bytes at a time while they, the
// sixty-four after them and room for what they fold to are there; gives the position reached,
// and `mode` the state there: outside a run, or in a run of a plane (its last character ending
// before the position). The bytes are looked at where they lie, whatever was found before, so
// that what is found next does not wait for it; each window is looked at before the one before it
// is written.
KIROS_AVX2 inline std::size_t fold_big5_windows(std::span<const std::uint8_t> text, std::size_t i,
                                                writer& out, run_mode& mode) {
    const std::uint8_t* bytes = text.data();
    const pair_constants c = make_pair_constants();
    const __m256i offset1 = opaque(fold_offset(plane1_base));
    const __m256i offset2 = opaque(fold_offset(plane2_base));
    constexpr std::size_t room = window + 8;
    unsigned plane = 0;
    std::size_t from = 0; // in the window: the first byte not yet written
    if (i + 2 * window >= text.size()) {
        mode = run_mode::ascii;
        return i;
    }
    fold_window next = fold_window_at(bytes + i);
    for (; i + 2 * window < text.size(); i += window, from -= window) {
        const fold_window w = next;
        next = fold_window_at(bytes + i + window);
        const std::uint8_t* at = bytes + i;
        std::uint8_t* to = nullptr;
        while (from < window) {
            to = out.reserve(room);
            if (to == nullptr)
                break;
            if (plane == 0) {
                std::uint64_t stops = w.stops & from_byte(from);
                std::size_t k =
                    stops == 0 ? window : static_cast<std::size_t>(__builtin_ctzll(stops));
                store32(to, load32(at + from));
                store32(to + lane_bytes, load32(at + from + lane_bytes));
                std::size_t length = k - from;
                from = k;
                if (k == window) {
                    out.advance(length);
                    break;
                }
                if ((w.pairs >> k & 1) != 0) {
                    plane = (w.plane2 >> k & 1) != 0 ? 2 : 1;
                    store2(to + length, plane == 2 ? two('~', '<') : two('~', '>'));
                    out.advance(length + 2);
                    continue;
                }
                // A tilde is doubled, any other byte copied; it is there already.
                to[length + 1] = '~';
                out.advance(length + 1 + (w.tildes >> k & 1));
                ++from;
                continue;
            }
            // In a run: its characters begin at bytes of the parity of `from`.
            std::uint64_t own = plane == 2 ? w.plane2 : w.plane1;
            std::uint64_t stops = ~own & even_bits << (from & 1) & from_byte(from);
            std::size_t k =
                stops == 0 ? window + (from & 1) : static_cast<std::size_t>(__builtin_ctzll(stops));
            __m256i offset = plane == 2 ? offset2 : offset1;
            store32(to, fold_pair_bytes(load32(at + from), offset, c));
            store32(to + lane_bytes, fold_pair_bytes(load32(at + from + lane_bytes), offset, c));
            std::size_t length = k - from;
            from = k;
            if (k >= window) {
                out.advance(length);
                break;
            }
            // A character of the other plane changes to it; anything else ends the run.
            std::uint16_t escape = two('~', '}');
            if ((w.pairs >> k & 1) != 0) {
                plane = 3 - plane;
                escape = plane == 2 ? two('~', '<') : two('~', '>');
            } else {
                plane = 0;
            }
            store2(to + length, escape);
            out.advance(length + 2);
        }
        if (to == nullptr)
            break;
    }
    i += from;
    mode = plane == 2 ? run_mode::plane2 : plane == 1 ? run_mode::plane1 : run_mode::ascii;
    return i;
}

// What an unfold looks at in sixty-four bytes, bit k for byte k.
struct unfold_window {
    std::uint64_t tildes;
    std::uint64_t
        pairs; // the bytes that begin a pair the lanes unfold: 0x21 to 0x7D, then 0x21 to 0x7E
};

KIROS_AVX2 inline unfold_window unfold_window_at(const std::uint8_t* at) {
    __m256i low = load32(at);
    __m256i high = load32(at + lane_bytes);
    unfold_window w;
    w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
    std::uint64_t seconds =
        both_halves(bytes_between(low, 0x21, 0x7E), bytes_between(high, 0x21, 0x7E));
    std::uint64_t last = at[window] >= 0x21 && at[window] <= 0x7E ? 1 : 0;
    w.pairs = seconds & ~w.tildes & (seconds >> 1 | last << 63);
    return w;
}

// unfold_big5 from position i in `mode`, sixty-four bytes at a time while they, the sixty-four
// after them and room for what they unfold to are there, up to a place that needs the routine's
// own step (in a run: a pair that begins with a tilde but for the escapes that end the run or
// change its plane, a pair with a byte outside 0x21 to 0x7E); gives the position reached, and
// `mode` the state there. As fold_big5_windows, the bytes are looked at where they lie.
KIROS_AVX2 inline std::size_t unfold_big5_windows(std::span<const std::uint8_t> text, std::size_t i,
                                                  writer& out, run_mode& mode) {
    const std::uint8_t* bytes = text.data();
    if (i + 2 * window >= text.size())
        return i;
    const pair_constants c = make_pair_constants();
    const __m256i base1 = opaque(_mm256_set1_epi16(plane1_base));
    const __m256i base2 = opaque(_mm256_set1_epi16(plane2_base));
    constexpr std::size_t room = window + 8;
    unsigned plane = mode == run_mode::plane2 ? 2 : mode == run_mode::plane1 ? 1 : 0;
    std::size_t from = 0;
    unfold_window next = unfold_window_at(bytes + i);
    for (; i + 2 * window < text.size(); i += window, from -= window) {
        const unfold_window w = next;
        next = unfold_window_at(bytes + i + window);
        const std::uint8_t* at = bytes + i;
        while (from < window) {
            std::uint8_t* to = out.reserve(room);
            if (to == nullptr)
                goto done;
            if (plane == 0) {
                std::uint64_t stops = w.tildes & from_byte(from);
                std::size_t k =
                    stops == 0 ? window : static_cast<std::size_t>(__builtin_ctzll(stops));
                store32(to, load32(at + from));
                store32(to + lane_bytes, load32(at + from + lane_bytes));
                std::size_t length = k - from;
                from = k;
                if (k == window) {
                    out.advance(length);
                    break;
                }
                std::uint8_t after = at[k + 1];
                if (after == '>' || after == '<') {
                    out.advance(length);
                    plane = after == '>' ? 1 : 2;
                    from = k + 2;
                    continue;
                }
                // Any other tilde is one byte, there already; "~~" is one tilde.
                out.advance(length + 1);
                from = k + (after == '~' ? 2 : 1);
                continue;
            }
            // In a run: its pairs begin at bytes of the parity of `from`.
            std::uint64_t stops = ~w.pairs & even_bits << (from & 1) & from_byte(from);
            std::size_t k =
                stops == 0 ? window + (from & 1) : static_cast<std::size_t>(__builtin_ctzll(stops));
            __m256i base = plane == 2 ? base2 : base1;
            store32(to, unfold_pair_bytes(load32(at + from), base, c));
            store32(to + lane_bytes, unfold_pair_bytes(load32(at + from + lane_bytes), base, c));
            out.advance(k - from);
            from = k;
            if (k >= window)
                break;
            if (at[k] != '~')
                goto done;
            if (at[k + 1] == '}') {
                plane = 0;
            } else if (at[k + 1] == (plane == 1 ? '<' : '>')) {
                plane = 3 - plane;
            } else {
                goto done;
            }
            from = k + 2;
        }
    }
done:
    mode = plane == 2 ? run_mode::plane2 : plane == 1 ? run_mode::plane1 : run_mode::ascii;
    return i + from;
}

} // namespace convert::avx2

#endif
