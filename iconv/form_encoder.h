// The encoders of both seven-bit forms, HZ (hz.cpp) and the seven-bit Big5 form (big5_form.cpp),
// written once: they write what simpfold and tradfold write for the same text (run_state.h),
// over a form's escapes and a source, the 8-bit charset or glibc's internal form.
//
// A form gives (as static members):
//   bool planes                a run is of one of two planes, each opened by its own escape
//   std::uint8_t escape(run)   the byte after the tilde that opens the run
//   run run_of_pair(value)     the run a character of two bytes is written in
//   eight_bit                  the source of the 8-bit charset, which a substitute is written by
// A source gives `plain_width` and `pair_width` (its bytes for a character of one byte and of
// two), copy_plain, plain_at, put_pair and read, as from_ucs4 below has them.
#pragma once

#include "iconv/charset_tables.h"
#include "iconv/conversion.h"
#include "iconv/plain_lanes.h"
#include "iconv/run_state.h"

#include <algorithm>

namespace iconvmod {

// A unit of the input: a byte that stands for itself, a character of two bytes (its pair as the
// form writes it, with form_plane2 for plane 2), a character that gives nothing (dropped), the
// start of a unit that the input cuts short, or a unit that is no character of the charset
// (lacking), `size` bytes of input.
struct unit {
    enum kind : std::uint8_t { byte, pair, dropped, cut, lacking };
    kind what;
    std::uint8_t size;
    std::uint16_t value; // the byte, or the pair (first byte high)
};

// The source of glibc's internal form, through the charset's table from Unicode to the form
// (`blocks` and `codes`, charset_tables.h), whose pairs carry form_plane2 where the form has
// `planes`.
template <const std::uint8_t* blocks, const std::uint16_t* codes, bool planes> struct from_ucs4 {
    static constexpr std::size_t plain_width = 4, pair_width = 4;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room, unsigned& place) {
        return copy_plain_narrow(from, n / 4, to, room, place);
    }
    // The byte the character at `at` stands for when it is plain, else -1.
    static int plain_at(const std::uint8_t* at) {
        std::uint32_t c = get_ucs4(at);
        return c < 0x80 ? static_cast<int>(c) : -1;
    }
    // Writes the pair of the character at `at` to `to` and tells its plane; false for none.
    static bool put_pair(const std::uint8_t* at, std::uint8_t* to, bool& plane2) {
        std::uint16_t code = code_of(blocks, codes, get_ucs4(at));
        code = code >= 0x100 ? code : 0;
        to[0] = static_cast<std::uint8_t>(planes ? code >> 8 & 0x7F : code >> 8);
        to[1] = static_cast<std::uint8_t>(code);
        plane2 = planes && (code & form_plane2) != 0;
        return code != 0;
    }
    static unit read(const std::uint8_t* from, std::size_t i, std::size_t n) {
        if (n - i < 4)
            return {unit::cut, 4, 0};
        std::uint32_t c = get_ucs4(from + i);
        if (c < 0x80)
            return {unit::byte, 4, static_cast<std::uint16_t>(c)};
        std::uint16_t code = code_of(blocks, codes, c);
        if (code != 0)
            return {code >= 0x100 ? unit::pair : unit::byte, 4, code};
        return {is_dropped(c) ? unit::dropped : unit::lacking, 4, 0};
    }
};

template <class form, class source>
progress encode(state_word& state, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                const options& how) {
    const std::uint8_t* from = in.data();
    const std::size_t n = in.size();
    std::uint8_t* to = out.data();
    const std::size_t room = out.size();
    std::size_t i = 0, o = 0, skipped = 0, substituted = 0;
    run mode = run_of(state);
    unsigned place = place_of(state);
    auto done = [&](stop why) {
        state = with_run(state, mode, place);
        return progress{i, o, skipped, substituted, why};
    };
    while (i < n) {
        if (mode != run::ascii && place != 0) {
            // The characters of the run, up to the end of the chunk it is in and as many as
            // surely fit, in a form of planes each with an escape (the rest go one by one,
            // below).
            std::size_t most =
                std::min({(n - i) / source::pair_width, (room - o) / (form::planes ? 4 : 2),
                          static_cast<std::size_t>((chunk_bytes - place) / 2)});
            std::size_t k = 0;
            if constexpr (form::planes) {
                bool plane2 = mode == run::plane2;
                for (; k < most; ++k) {
                    bool second_plane = false;
                    if (!source::put_pair(from + i, to + o, second_plane))
                        break;
                    if (second_plane != plane2) {
                        // The other plane's escape before the pair.
                        to[o + 2] = to[o];
                        to[o + 3] = to[o + 1];
                        to[o] = '~';
                        to[o + 1] = form::escape(second_plane ? run::plane2 : run::plane1);
                        o += 2;
                        plane2 = second_plane;
                    }
                    i += source::pair_width;
                    o += 2;
                }
                mode = plane2 ? run::plane2 : run::plane1;
            } else {
                bool plane2 = false;
                for (; k < most && source::put_pair(from + i, to + o, plane2); ++k) {
                    i += source::pair_width;
                    o += 2;
                }
            }
            place = (place + 2 * static_cast<unsigned>(k)) % chunk_bytes;
            if (i == n)
                break;
        }
        const unit u = source::read(from, i, n);
        if (u.what == unit::byte) {
            auto b = static_cast<std::uint8_t>(u.value);
            if (mode == run::ascii && b != '~' && o < room) {
                std::size_t plain = source::copy_plain(from + i, n - i, to + o, room - o, place);
                if (plain != 0) {
                    i += plain * source::plain_width;
                    o += plain;
                    continue;
                }
                // Plain text, up to a tilde, a character of 0x80 or more or the end of the
                // room.
                for (;;) {
                    to[o++] = b;
                    place = place_after(place, b);
                    i += source::plain_width;
                    if (o == room || n - i < source::plain_width)
                        break;
                    int next = source::plain_at(from + i);
                    if (next < 0 || next == '~')
                        break;
                    b = static_cast<std::uint8_t>(next);
                }
                continue;
            }
            std::size_t need = (mode != run::ascii ? 2 : 0) + (b == '~' ? 2 : 1);
            if (room - o < need)
                return done(stop::output_full);
            if (mode != run::ascii) {
                to[o++] = '~';
                to[o++] = '}';
                mode = run::ascii;
            }
            if (b == '~')
                to[o++] = '~';
            to[o++] = b;
            place = place_after(place, b);
            i += u.size;
            continue;
        }
        if (u.what == unit::pair) {
            const run pair_run = form::run_of_pair(u.value);
            bool close = mode != run::ascii && closes_before_pair(place);
            bool escape = close || mode != pair_run;
            std::size_t need = (close ? 2 : 0) + (escape ? 2 : 0) + 2;
            if (room - o < need)
                return done(stop::output_full);
            if (close) {
                to[o++] = '~';
                to[o++] = '}';
            }
            if (escape) {
                to[o++] = '~';
                to[o++] = form::escape(pair_run);
                mode = pair_run;
            }
            to[o] = static_cast<std::uint8_t>(u.value >> 8 & 0x7F);
            to[o + 1] = static_cast<std::uint8_t>(u.value);
            o += 2;
            i += u.size;
            place = place_after_pair(place);
            continue;
        }
        if (u.what == unit::dropped) {
            i += u.size;
            continue;
        }
        if (u.what == unit::cut)
            return done(stop::incomplete);
        if (how.translit != nullptr) {
            substitution s = how.translit->substitute(how.translit->context, in.subspan(i));
            if (s.why == stop::incomplete)
                return done(stop::incomplete);
            if (s.why == stop::input_used) {
                // The system's text for it, written as the 8-bit text would be.
                state_word after = with_run(state, mode, place);
                progress p =
                    encode<form, typename form::eight_bit>(after, s.text, out.subspan(o), {});
                if (p.why == stop::output_full)
                    return done(stop::output_full);
                if (p.why == stop::input_used) {
                    mode = run_of(after);
                    place = place_of(after);
                    o += p.written;
                    i += s.read;
                    substituted += s.replaced;
                    continue;
                }
            }
        }
        if (!how.skip_invalid)
            return done(stop::invalid);
        i += u.size;
        ++skipped;
    }
    return done(stop::input_used);
}

// Ending the text closes an open run.
inline bool end_encoding(state_word& state, std::span<std::uint8_t> out, std::size_t& written) {
    written = 0;
    if (run_of(state) != run::ascii) {
        if (out.size() < 2)
            return false;
        out[0] = '~';
        out[1] = '}';
        written = 2;
    }
    state = with_run(state, run::ascii, 0);
    return true;
}

} // namespace iconvmod
