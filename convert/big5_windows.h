// The Big5 routines' forms of going through the text in windows of sixty-four bytes on the AVX2
// way (windows.h): what fold_big5 and unfold_big5 look at in a window, and what they make of the
// places where a stretch stops.
#pragma once

#include "convert/avx2_lanes.h"
#include "convert/big5_planes.h"
#include "convert/routines.h"
#include "convert/windows.h"
#include "convert/writer.h"

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(KIROS_AVX2)

namespace convert::avx2 {

// The state of windows.h for the Big5 forms: 0 outside a run, else the plane.
KIROS_AVX2 inline unsigned plane_state(run_mode mode) {
    return mode == run_mode::plane2 ? 2 : mode == run_mode::plane1 ? 1 : 0;
}
KIROS_AVX2 inline run_mode plane_mode(unsigned state) {
    return state == 2 ? run_mode::plane2 : state == 1 ? run_mode::plane1 : run_mode::ascii;
}

struct fold_big5_form {
    // What a fold looks at in sixty-four bytes, bit k for byte k.
    struct window {
        std::uint64_t stops; // outside a run: bytes with bit 7 set, and tildes
        std::uint64_t tildes;
        // Lead bytes with a trail byte after them: a character, where one begins; and of those,
        // the characters of each plane.
        std::uint64_t pairs;
        std::uint64_t plane1;
        std::uint64_t plane2;
    };

    pair_constants c;
    __m256i offset1, offset2;

    KIROS_AVX2 static window look(const std::uint8_t* at) {
        __m256i low = load32(at);
        __m256i high = load32(at + lane_bytes);
        window w;
        std::uint64_t leads = both_halves(bytes_a1_fe(low), bytes_a1_fe(high));
        std::uint64_t trails =
            leads | both_halves(bytes_between(low, 0x40, 0x7E), bytes_between(high, 0x40, 0x7E));
        std::uint64_t last = is_big5_trail(at[avx2::window]) ? 1 : 0;
        w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
        w.stops = both_halves(bytes_with_bit7(low), bytes_with_bit7(high)) | w.tildes;
        w.pairs = leads & (trails >> 1 | last << 63);
        std::uint64_t from_plane2 =
            both_halves(bytes_from(low, plane2_base), bytes_from(high, plane2_base));
        w.plane1 = w.pairs & ~from_plane2;
        w.plane2 = w.pairs & from_plane2;
        return w;
    }

    template <bool run> KIROS_AVX2 static std::uint64_t stops(const window& w, unsigned state) {
        return !run ? w.stops : ~(state == 2 ? w.plane2 : w.plane1);
    }

    template <bool run> KIROS_AVX2 __m256i convert(__m256i v, unsigned state) const {
        return !run ? v : fold_pair_bytes(v, state == 2 ? offset2 : offset1, c);
    }

    // A character opens a run of its plane or changes to it; in a run anything else ends it;
    // outside one a tilde is doubled and any other byte copied (it is there already).
    template <bool run>
    KIROS_AVX2 static at_stop stop(const window& w, const std::uint8_t*, std::size_t k,
                                   unsigned& state, std::uint8_t* to) {
        if ((w.pairs >> k & 1) != 0) {
            state = (w.plane2 >> k & 1) != 0 ? 2 : 1;
            store2(to, state == 2 ? two('~', '<') : two('~', '>'));
            return {0, 2};
        }
        if (run) {
            state = 0;
            store2(to, two('~', '}'));
            return {0, 2};
        }
        to[1] = '~';
        return {1, 1 + (w.tildes >> k & 1)};
    }
};

// fold_big5 from position i, outside a run, window by window; gives the position reached, and
// `mode` the state there: outside a run, or in a run of a plane (its last character ending
// before the position).
KIROS_AVX2 inline std::size_t fold_big5_windows(std::span<const std::uint8_t> text, std::size_t i,
                                                writer& out, run_mode& mode) {
    const fold_big5_form form{make_pair_constants(), opaque(fold_offset(plane1_base)),
                              opaque(fold_offset(plane2_base))};
    unsigned state = 0;
    i = through_windows(form, text, i, out, state);
    mode = plane_mode(state);
    return i;
}

struct unfold_big5_form {
    // What an unfold looks at in sixty-four bytes, bit k for byte k: the tildes, and the bytes
    // that begin a pair the lanes unfold (0x21 to 0x7D, then 0x21 to 0x7E).
    struct window {
        std::uint64_t tildes;
        std::uint64_t pairs;
    };

    pair_constants c;
    __m256i base1, base2;

    KIROS_AVX2 static window look(const std::uint8_t* at) {
        __m256i low = load32(at);
        __m256i high = load32(at + lane_bytes);
        window w;
        w.tildes = both_halves(bytes_equal(low, '~'), bytes_equal(high, '~'));
        std::uint64_t seconds =
            both_halves(bytes_between(low, 0x21, 0x7E), bytes_between(high, 0x21, 0x7E));
        std::uint8_t after = at[avx2::window];
        std::uint64_t last = after >= 0x21 && after <= 0x7E ? 1 : 0;
        w.pairs = seconds & ~w.tildes & (seconds >> 1 | last << 63);
        return w;
    }

    template <bool run> KIROS_AVX2 static std::uint64_t stops(const window& w, unsigned) {
        return !run ? w.tildes : ~w.pairs;
    }

    template <bool run> KIROS_AVX2 __m256i convert(__m256i v, unsigned state) const {
        return !run ? v : unfold_pair_bytes(v, state == 2 ? base2 : base1, c);
    }

    // Outside a run "~>" and "~<" open one and "~~" is one tilde, any other tilde one byte (it is
    // there already); in a run "~}" ends it and the other plane's escape changes to it. Any other
    // pair that stops a run is the routine's own step's.
    template <bool run>
    KIROS_AVX2 static at_stop stop(const window&, const std::uint8_t* at, std::size_t k,
                                   unsigned& state, std::uint8_t*) {
        std::uint8_t after = at[k + 1];
        if (!run) {
            if (after == '>' || after == '<') {
                state = after == '>' ? 1 : 2;
                return {2, 0};
            }
            return {after == '~' ? std::size_t{2} : std::size_t{1}, 1};
        }
        if (at[k] == '~') {
            if (after == '}') {
                state = 0;
                return {2, 0};
            }
            if (after == (state == 1 ? '<' : '>')) {
                state = 3 - state;
                return {2, 0};
            }
        }
        return {0, 0, false};
    }
};

// unfold_big5 from position i in `mode`, window by window, up to a place that needs the
// routine's own step (in a run: a pair that begins with a tilde but for the escapes that end the
// run or change its plane, a pair with a byte outside 0x21 to 0x7E); gives the position reached,
// and `mode` the state there.
KIROS_AVX2 inline std::size_t unfold_big5_windows(std::span<const std::uint8_t> text, std::size_t i,
                                                  writer& out, run_mode& mode) {
    const unfold_big5_form form{make_pair_constants(), opaque(_mm256_set1_epi16(plane1_base)),
                                opaque(_mm256_set1_epi16(plane2_base))};
    unsigned state = plane_state(mode);
    i = through_windows(form, text, i, out, state);
    mode = plane_mode(state);
    return i;
}

} // namespace convert::avx2

#endif
