// The HZ routines' forms of going through the text in windows of sixty-four bytes on the AVX2
// way (windows.h): what fold_gb and unfold_hz look at in a window, and what they make of the
// places where a stretch stops. A run's bytes go out with bit 7 cleared or set.
#pragma once

#include "convert/avx2_lanes.h"
#include "convert/routines.h"
#include "convert/windows.h"
#include "convert/writer.h"

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(KIROS_AVX2)

namespace convert::avx2 {

struct fold_gb_form {
    // What a GB2312 fold looks at in sixty-four bytes, bit k for byte k.
    struct window {
        std::uint64_t stops; // outside a run: bytes with bit 7 set, and tildes
        std::uint64_t tildes;
        std::uint64_t pairs; // two bytes of 0xA1 to 0xFE but FE FD: a character, where one begins
    };

    __m256i low7;

    KIROS_AVX2 static window look(const std::uint8_t* at) {
        __m256i low = load32(at);
        __m256i high = load32(at + lane_bytes);
        window w;
        std::uint8_t after = at[avx2::window];
        std::uint64_t bytes = both_halves(bytes_a1_fe(low), bytes_a1_fe(high));
        std::uint64_t last = after >= 0xA1 && after <= 0xFE ? 1 : 0;
        std::uint64_t fe = both_halves(bytes_equal(low, 0xFE), bytes_equal(high, 0xFE));
        std::uint64_t fd = both_halves(bytes_equal(low, 0xFD), bytes_equal(high, 0xFD));
        std::uint64_t last_fd = after == 0xFD ? 1 : 0;
        w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
        w.stops = both_halves(bytes_with_bit7(low), bytes_with_bit7(high)) | w.tildes;
        w.pairs = bytes & (bytes >> 1 | last << 63) & ~(fe & (fd >> 1 | last_fd << 63));
        return w;
    }

    template <bool run> KIROS_AVX2 static std::uint64_t stops(const window& w, unsigned) {
        return !run ? w.stops : ~w.pairs;
    }

    template <bool run> KIROS_AVX2 __m256i convert(__m256i v, unsigned) const {
        return !run ? v : _mm256_and_si256(v, low7);
    }

    // A character opens a run; in a run anything else ends it; outside one a tilde is doubled
    // and any other byte copied, the pair FE FD as its two bytes (they are there already).
    template <bool run>
    KIROS_AVX2 static at_stop stop(const window& w, const std::uint8_t* at, std::size_t k,
                                   unsigned& state, std::uint8_t* to) {
        if (run) {
            state = 0;
            store2(to, two('~', '}'));
            return {0, 2};
        }
        if ((w.pairs >> k & 1) != 0) {
            state = 1;
            store2(to, two('~', '{'));
            return {0, 2};
        }
        std::size_t tilde = w.tildes >> k & 1;
        std::size_t taken = at[k] == 0xFE && at[k + 1] == 0xFD ? 2 : 1;
        to[1] = tilde != 0 ? '~' : at[k + 1];
        return {taken, taken + tilde};
    }
};

// fold_gb from position i, outside a run, window by window; gives the position reached, and
// `mode` the state there: outside a run, or in one (its last character ending before the
// position).
KIROS_AVX2 inline std::size_t fold_gb_windows(std::span<const std::uint8_t> text, std::size_t i,
                                              writer& out, run_mode& mode) {
    const fold_gb_form form{opaque(splat(0x7F))};
    unsigned state = 0;
    i = through_windows(form, text, i, out, state);
    mode = state != 0 ? run_mode::gb : run_mode::ascii;
    return i;
}

template <bool lines> struct unfold_hz_form {
    // What an HZ unfold looks at in sixty-four bytes, bit k for byte k: the tildes, and the bytes
    // that begin a pair but for a tilde (and, in a stream of lines, a pair that holds a line
    // feed or a NUL, where a chunk ends).
    struct window {
        std::uint64_t tildes;
        std::uint64_t pairs;
    };

    __m256i bit7;

    KIROS_AVX2 static window look(const std::uint8_t* at) {
        __m256i low = load32(at);
        __m256i high = load32(at + lane_bytes);
        window w;
        w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
        w.pairs = ~w.tildes;
        if (lines) {
            std::uint8_t after = at[avx2::window];
            std::uint64_t ends = both_halves(bytes_equal(low, '\n') | bytes_equal(low, 0),
                                             bytes_equal(high, '\n') | bytes_equal(high, 0));
            std::uint64_t last = after == '\n' || after == 0 ? 1 : 0;
            w.pairs &= ~ends & ~(ends >> 1 | last << 63);
        }
        return w;
    }

    template <bool run> KIROS_AVX2 static std::uint64_t stops(const window& w, unsigned) {
        return !run ? w.tildes : ~w.pairs;
    }

    template <bool run> KIROS_AVX2 __m256i convert(__m256i v, unsigned) const {
        return !run ? v : _mm256_or_si256(v, bit7);
    }

    // Outside a run "~{" opens one and "~~" is one tilde, any other tilde one byte (it is there
    // already); in a run "~}" ends it. Any other pair that stops a run is the routine's own
    // step's.
    template <bool run>
    KIROS_AVX2 static at_stop stop(const window&, const std::uint8_t* at, std::size_t k,
                                   unsigned& state, std::uint8_t*) {
        std::uint8_t after = at[k + 1];
        if (!run) {
            if (after == '{') {
                state = 1;
                return {2, 0};
            }
            return {after == '~' ? std::size_t{2} : std::size_t{1}, 1};
        }
        if (at[k] == '~' && after == '}') {
            state = 0;
            return {2, 0};
        }
        return {0, 0, false};
    }
};

// unfold_hz from position i in `mode`, window by window, up to a place that needs the routine's
// own step (in a run: a pair that begins with a tilde but "~}", or one where a chunk ends);
// gives the position reached, and `mode` the state there.
template <bool lines>
KIROS_AVX2 inline std::size_t unfold_hz_windows(std::span<const std::uint8_t> text, std::size_t i,
                                                writer& out, run_mode& mode) {
    const unfold_hz_form<lines> form{opaque(splat(0x80))};
    unsigned state = mode == run_mode::gb ? 1 : 0;
    i = through_windows(form, text, i, out, state);
    mode = state != 0 ? run_mode::gb : run_mode::ascii;
    return i;
}

} // namespace convert::avx2

#endif
