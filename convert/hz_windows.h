// The HZ routines' AVX2 way through text of any mix (fold_gb and unfold_hz), sixty-four bytes (a
// window) at a time, as the Big5 routines go (big5_windows.h): what a window holds is found from
// its bytes' masks before the window before it is written, and within it the routine goes from
// one place where something changes to the next, storing each stretch between two at once (in a
// run with bit 7 cleared or set).
#pragma once

#include "avx2_lanes.h"
#include "routines.h"
#include "windows.h"
#include "writer.h"

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(KIROS_AVX2)

namespace convert::avx2 {

// What a GB2312 fold looks at in sixty-four bytes, bit k for byte k.
struct gb_window {
    std::uint64_t stops; // outside a run: bytes with bit 7 set, and tildes
    std::uint64_t tildes;
    std::uint64_t pairs; // two bytes of 0xA1 to 0xFE, where a character begins, but FE FD
};

KIROS_AVX2 inline gb_window gb_window_at(const std::uint8_t* at) {
    __m256i low = load32(at);
    __m256i high = load32(at + lane_bytes);
    gb_window w;
    std::uint64_t bytes = both_halves(bytes_a1_fe(low), bytes_a1_fe(high));
    std::uint64_t last = at[window] >= 0xA1 && at[window] <= 0xFE ? 1 : 0;
    std::uint64_t fe = both_halves(bytes_equal(low, 0xFE), bytes_equal(high, 0xFE));
    std::uint64_t fd = both_halves(bytes_equal(low, 0xFD), bytes_equal(high, 0xFD));
    std::uint64_t last_fd = at[window] == 0xFD ? 1 : 0;
    w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
    w.stops = both_halves(bytes_with_bit7(low), bytes_with_bit7(high)) | w.tildes;
    w.pairs = bytes & (bytes >> 1 | last << 63) & ~(fe & (fd >> 1 | last_fd << 63));
    return w;
}

// fold_gb from position i, outside a run, sixty-four bytes at a time while they, the sixty-four
// after them and room for what they fold to are there; gives the position reached, and `mode`
// the state there: outside a run, or in one (its last character ending before the position).
KIROS_AVX2 inline std::size_t fold_gb_windows(std::span<const std::uint8_t> text, std::size_t i,
                                              writer& out, run_mode& mode) {
    const std::uint8_t* bytes = text.data();
    mode = run_mode::ascii;
    if (i + 2 * window >= text.size())
        return i;
    const __m256i low7 = opaque(splat(0x7F));
    constexpr std::size_t room = window + 8;
    bool in_run = false;
    std::size_t from = 0;
    gb_window next = gb_window_at(bytes + i);
    for (; i + 2 * window < text.size(); i += window, from -= window) {
        const gb_window w = next;
        next = gb_window_at(bytes + i + window);
        const std::uint8_t* at = bytes + i;
        while (from < window) {
            std::uint8_t* to = out.reserve(room);
            if (to == nullptr)
                goto done;
            if (!in_run) {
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
                    store2(to + length, two('~', '{'));
                    out.advance(length + 2);
                    in_run = true;
                    continue;
                }
                // A tilde is doubled, any other byte copied (the pair FE FD both its bytes); it
                // is there already.
                to[length + 1] = (w.tildes >> k & 1) != 0 ? '~' : at[k + 1];
                std::size_t taken = at[k] == 0xFE && at[k + 1] == 0xFD ? 2 : 1;
                out.advance(length + taken + (w.tildes >> k & 1));
                from += taken;
                continue;
            }
            // In a run: its characters begin at bytes of the parity of `from`.
            std::uint64_t stops = ~w.pairs & even_bits << (from & 1) & from_byte(from);
            std::size_t k =
                stops == 0 ? window + (from & 1) : static_cast<std::size_t>(__builtin_ctzll(stops));
            store32(to, _mm256_and_si256(load32(at + from), low7));
            store32(to + lane_bytes, _mm256_and_si256(load32(at + from + lane_bytes), low7));
            std::size_t length = k - from;
            from = k;
            if (k >= window) {
                out.advance(length);
                break;
            }
            store2(to + length, two('~', '}'));
            out.advance(length + 2);
            in_run = false;
        }
    }
done:
    mode = in_run ? run_mode::gb : run_mode::ascii;
    return i + from;
}

// What an HZ unfold looks at in sixty-four bytes, bit k for byte k.
struct hz_window {
    std::uint64_t tildes;
    std::uint64_t pairs; // the bytes that begin a pair but for a tilde (and, in a stream of
                         // lines, a pair that holds a line feed or a NUL, where a chunk ends)
};

template <bool lines> KIROS_AVX2 inline hz_window hz_window_at(const std::uint8_t* at) {
    __m256i low = load32(at);
    __m256i high = load32(at + lane_bytes);
    hz_window w;
    w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
    w.pairs = ~w.tildes;
    if (lines) {
        std::uint64_t ends = both_halves(bytes_equal(low, '\n') | bytes_equal(low, 0),
                                         bytes_equal(high, '\n') | bytes_equal(high, 0));
        std::uint64_t last = at[window] == '\n' || at[window] == 0 ? 1 : 0;
        w.pairs &= ~ends & ~(ends >> 1 | last << 63);
    }
    return w;
}

// unfold_hz from position i in `mode`, sixty-four bytes at a time while they, the sixty-four
// after them and room for what they unfold to are there, up to a place that needs the routine's
// own step (in a run: a pair that begins with a tilde but "~}", or one where a chunk ends); gives
// the position reached, and `mode` the state there.
template <bool lines>
KIROS_AVX2 inline std::size_t unfold_hz_windows(std::span<const std::uint8_t> text, std::size_t i,
                                                writer& out, run_mode& mode) {
    const std::uint8_t* bytes = text.data();
    if (i + 2 * window >= text.size())
        return i;
    const __m256i bit7 = opaque(splat(0x80));
    constexpr std::size_t room = window + 8;
    bool in_run = mode == run_mode::gb;
    std::size_t from = 0;
    hz_window next = hz_window_at<lines>(bytes + i);
    for (; i + 2 * window < text.size(); i += window, from -= window) {
        const hz_window w = next;
        next = hz_window_at<lines>(bytes + i + window);
        const std::uint8_t* at = bytes + i;
        while (from < window) {
            std::uint8_t* to = out.reserve(room);
            if (to == nullptr)
                goto done;
            if (!in_run) {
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
                if (after == '{') {
                    out.advance(length);
                    in_run = true;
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
            store32(to, _mm256_or_si256(load32(at + from), bit7));
            store32(to + lane_bytes, _mm256_or_si256(load32(at + from + lane_bytes), bit7));
            out.advance(k - from);
            from = k;
            if (k >= window)
                break;
            if (at[k] != '~' || at[k + 1] != '}')
                goto done;
            in_run = false;
            from = k + 2;
        }
    }
done:
    mode = in_run ? run_mode::gb : run_mode::ascii;
    return i + from;
}

} // namespace convert::avx2

#endif
