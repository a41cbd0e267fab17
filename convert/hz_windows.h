// unfold_hz's AVX2 way through text of any mix, sixty-four bytes (a window) at a time, as the
// Big5 routines go (big5_windows.h): what a window holds is found from its bytes' masks before
// the window before it is written, and within it the routine goes from one escape to the next,
// storing each stretch between two at once (in a run with bit 7 set).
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
