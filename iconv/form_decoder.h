// The decoders of both seven-bit forms, HZ (hz.cpp) and the seven-bit Big5 form (big5_form.cpp),
// written once: the loop over plain text and runs of pairs, over a form's escapes and an output.
//
// Outside a run a byte that is a character of one byte stands for itself and a tilde begins
// "~~" (a tilde) or one of the form's escapes; in a run "~}" ends it, the form may change the
// run by an escape of its own, and every other unit is a pair of 0x21 to 0x7E that numbers a
// character of the run. Anything else is invalid.
//
// A form gives (as static members):
//   bool single(b)             whether b, no tilde, stands for itself outside a run
//   bool opens(c, mode&)       whether "~c" outside a run is an escape of the form, and the run
//                              it leaves the text in
//   bool switches(c, mode&)    whether "~c" in a run changes it to another (no end of the run)
//   int pair_code(mode, b, c)  the character the pair (b, c) numbers in the run, as the index
//                              the output takes it by, or -1 when it numbers none
// An output gives `one` and `pair` (its bytes for a character of one byte and of two),
// copy_plain and put_one (to_bytes and to_ucs4 have them) and put_pair(to, mode, b, c, code).
#pragma once

#include "iconv/conversion.h"
#include "iconv/plain_lanes.h"
#include "iconv/run_state.h"

namespace iconvmod {

constexpr bool in_21_7e(std::uint8_t b) {
    return b >= 0x21 && b <= 0x7E;
}

// The plain side of an output of the 8-bit charset: each byte as it is.
struct to_bytes {
    static constexpr std::size_t one = 1, pair = 2;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room) {
        return iconvmod::copy_plain(from, n, to, room, nullptr);
    }
    static void put_one(std::uint8_t* to, std::uint8_t b) { *to = b; }
};

// The plain side of an output of glibc's internal form (UCS-4 in the host's order).
struct to_ucs4 {
    static constexpr std::size_t one = 4, pair = 4;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room) {
        return copy_plain_wide(from, n, to, room);
    }
    static void put_one(std::uint8_t* to, std::uint8_t b) { put_ucs4(to, b); }
};

template <class form, class output>
progress decode(state_word& state, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                const options& how) {
    const std::uint8_t* from = in.data();
    const std::size_t n = in.size();
    std::uint8_t* to = out.data();
    const std::size_t room = out.size();
    std::size_t i = 0, o = 0, skipped = 0;
    run mode = run_of(state);
    auto done = [&](stop why) {
        state = with_run(state, mode, 0);
        return progress{i, o, skipped, 0, why};
    };
    for (;;) {
        std::size_t bad; // bytes of an invalid unit at i
        if (mode == run::ascii) {
            std::size_t plain = output::copy_plain(from + i, n - i, to + o, room - o);
            i += plain;
            o += plain * output::one;
            while (i < n && room - o >= output::one && from[i] < 0x80 && from[i] != '~') {
                output::put_one(to + o, from[i++]);
                o += output::one;
            }
            if (i == n)
                return done(stop::input_used);
            std::uint8_t b = from[i];
            if (b != '~' && form::single(b)) {
                if (room - o < output::one)
                    return done(stop::output_full);
                output::put_one(to + o, b);
                o += output::one;
                ++i;
                continue;
            }
            bad = 1;
            if (b == '~') {
                if (i + 1 == n)
                    return done(stop::incomplete);
                std::uint8_t c = from[i + 1];
                if (c == '~') {
                    if (room - o < output::one)
                        return done(stop::output_full);
                    output::put_one(to + o, '~');
                    o += output::one;
                    i += 2;
                    continue;
                }
                if (form::opens(c, mode)) {
                    i += 2;
                    continue;
                }
            }
        } else {
            // Pairs, and changes to another run, as far as they go.
            while (i + 1 < n && room - o >= output::pair) {
                std::uint8_t b = from[i], c = from[i + 1];
                if (b == '~' && form::switches(c, mode)) {
                    i += 2;
                    continue;
                }
                int code = form::pair_code(mode, b, c);
                if (code < 0)
                    break;
                output::put_pair(to + o, mode, b, c, code);
                o += output::pair;
                i += 2;
            }
            if (i == n)
                return done(stop::input_used);
            std::uint8_t b = from[i];
            if (i + 1 == n) {
                if (in_21_7e(b))
                    return done(stop::incomplete);
                bad = 1;
            } else {
                std::uint8_t c = from[i + 1];
                if (b == '~' && c == '}') {
                    mode = run::ascii;
                    i += 2;
                    continue;
                }
                if (b == '~' && form::switches(c, mode)) {
                    i += 2;
                    continue;
                }
                if (form::pair_code(mode, b, c) >= 0)
                    return done(stop::output_full);
                // A pair of printable bytes that numbers no character is skipped whole, and so
                // is a tilde with the byte after it (no escape of the run), which keeps the
                // pairs after them in step; any other byte alone.
                bad = b == '~' || (in_21_7e(b) && in_21_7e(c)) ? 2 : 1;
            }
        }
        if (!how.skip_invalid)
            return done(stop::invalid);
        i += bad;
        ++skipped;
    }
}

// The 8-bit charsets and the internal form have no states: ending the text only forgets the
// run.
inline bool end_decoding(state_word& state, std::span<std::uint8_t>, std::size_t& written) {
    written = 0;
    state = with_run(state, run::ascii, 0);
    return true;
}

} // namespace iconvmod
