// The seven-bit Big5 form to and from BIG5, the conversions of the KIROS-BIG5-7BIT module.
//
// Decoding is strict: outside a run a byte that is a one-byte BIG5 character stands for itself
// and a tilde begins "~~" (a tilde), "~>" (a run of plane 1) or "~<" (a run of plane 2); in a
// run "~}" ends it, the other plane's escape changes the plane, and every other unit is a pair
// of 0x21 to 0x7E that numbers a BIG5 character of the run's plane. Anything else is invalid.
// Encoding writes what tradfold writes for the same text (run_state.h).
#include "convert/big5_planes.h"
#include "iconv/charset_tables.h"
#include "iconv/plain_lanes.h"
#include "iconv/run_state.h"

#include <algorithm>

namespace iconvmod {

namespace {

constexpr bool in_21_7e(std::uint8_t b) {
    return b >= 0x21 && b <= 0x7E;
}

// The plane's characters: plane 1 holds the leads 0xA1 to 0xC8, plane 2 those from 0xC9.
constexpr int plane_size(run plane) {
    return plane == run::plane1 ? 40 * 157 : 54 * 157;
}
constexpr std::int16_t plane_base(run plane) {
    return plane == run::plane1 ? convert::plane1_base : convert::plane2_base;
}

// The BIG5 character that the pair (b, c) stands for in `plane`, as its index in big5_chars, or -1
// when the pair numbers none.
inline int pair_code(run plane, std::uint8_t b, std::uint8_t c) {
    if (!in_21_7e(b) || !in_21_7e(c))
        return -1;
    int index = (b - 0x21) * 94 + (c - 0x21);
    if (index >= plane_size(plane))
        return -1;
    int code = (plane_base(plane) - 0xA1) * 157 + index;
    return big5_chars[code] != 0 ? code : -1;
}

// Whether BIG5 has any character with this lead byte.
bool has_lead(std::uint8_t lead) {
    if (!in_a1_fe(lead))
        return false;
    for (int t = 0; t < 157; ++t) {
        if (big5_chars[(lead - 0xA1) * 157 + t] != 0)
            return true;
    }
    return false;
}

// What the decoder writes: BIG5, or glibc's internal form (UCS-4 in the host's order).
struct to_big5 {
    static constexpr std::size_t one = 1, pair = 2;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room) {
        return iconvmod::copy_plain(from, n, to, room, nullptr);
    }
    static void put_one(std::uint8_t* to, std::uint8_t b) { *to = b; }
    static void put_pair(std::uint8_t* to, run plane, std::uint8_t b, std::uint8_t c, int) {
        std::int16_t first = b, second = c;
        convert::plane_to_big5(first, second, plane_base(plane));
        to[0] = static_cast<std::uint8_t>(first);
        to[1] = static_cast<std::uint8_t>(second);
    }
};
struct to_internal {
    static constexpr std::size_t one = 4, pair = 4;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room) {
        return copy_plain_wide(from, n, to, room);
    }
    static void put_one(std::uint8_t* to, std::uint8_t b) { put_ucs4(to, b); }
    static void put_pair(std::uint8_t* to, run, std::uint8_t, std::uint8_t, int code) {
        put_ucs4(to, big5_unicode[code]);
    }
};

template <class form>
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
            std::size_t plain = form::copy_plain(from + i, n - i, to + o, room - o);
            i += plain;
            o += plain * form::one;
            while (i < n && room - o >= form::one && from[i] < 0x80 && from[i] != '~') {
                form::put_one(to + o, from[i++]);
                o += form::one;
            }
            if (i == n)
                return done(stop::input_used);
            std::uint8_t b = from[i];
            if (b != '~' && big5_single(b)) {
                if (room - o < form::one)
                    return done(stop::output_full);
                form::put_one(to + o, b);
                o += form::one;
                ++i;
                continue;
            }
            bad = 1;
            if (b == '~') {
                if (i + 1 == n)
                    return done(stop::incomplete);
                std::uint8_t c = from[i + 1];
                if (c == '~') {
                    if (room - o < form::one)
                        return done(stop::output_full);
                    form::put_one(to + o, '~');
                    o += form::one;
                    i += 2;
                    continue;
                }
                if (c == '>' || c == '<') {
                    mode = c == '>' ? run::plane1 : run::plane2;
                    i += 2;
                    continue;
                }
            }
        } else {
            // Pairs, and changes to the other plane, as far as they go.
            while (i + 1 < n && room - o >= form::pair) {
                std::uint8_t b = from[i], c = from[i + 1];
                if (b == '~' && c == (mode == run::plane1 ? '<' : '>')) {
                    mode = mode == run::plane1 ? run::plane2 : run::plane1;
                    i += 2;
                    continue;
                }
                int code = pair_code(mode, b, c);
                if (code < 0)
                    break;
                form::put_pair(to + o, mode, b, c, code);
                o += form::pair;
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
                if (b == '~' && (c == '}' || c == (mode == run::plane1 ? '<' : '>'))) {
                    mode = c == '}' ? run::ascii : mode == run::plane1 ? run::plane2 : run::plane1;
                    i += 2;
                    continue;
                }
                if (pair_code(mode, b, c) >= 0)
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

// What the encoders read: BIG5, or glibc's internal form. A unit of the input is a byte that
// stands for itself (ASCII, and BIG5's one-byte character 0x80), a character of two bytes (its
// pair in the seven-bit form, with form_plane2 for plane 2), a character that gives nothing
// (dropped), the start of a unit that the input cuts short, or a unit that is no character of
// BIG5 (lacking), `size` bytes of input.
struct unit {
    enum kind : std::uint8_t { byte, pair, dropped, cut, lacking };
    kind what;
    std::uint8_t size;
    std::uint16_t value;
};

struct from_big5 {
    static constexpr std::size_t plain_width = 1, pair_width = 2;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room, unsigned& place) {
        return iconvmod::copy_plain(from, n, to, room, &place);
    }
    static int plain_at(const std::uint8_t* at) { return *at < 0x80 ? *at : -1; }
    // Writes the pair of the character at `at` to `to` and tells its plane; false, and nothing
    // written, for none.
    static bool put_pair(const std::uint8_t* at, std::uint8_t* to, bool& plane2) {
        std::uint8_t lead = at[0], trail = at[1];
        if (!big5_has(lead, trail))
            return false;
        plane2 = lead >= convert::plane2_base;
        std::int16_t first = lead, second = trail;
        convert::big5_to_plane(first, second, plane2 ? convert::plane2_base : convert::plane1_base);
        to[0] = static_cast<std::uint8_t>(first);
        to[1] = static_cast<std::uint8_t>(second);
        return true;
    }
    // The pair of the character at `at` (form_plane2 set for plane 2), or 0 for none.
    static std::uint16_t pair_at(const std::uint8_t* at) {
        std::uint8_t pair[2];
        bool plane2 = false;
        if (!put_pair(at, pair, plane2))
            return 0;
        return static_cast<std::uint16_t>((plane2 ? form_plane2 : 0) | pair[0] << 8 | pair[1]);
    }
    static unit read(const std::uint8_t* from, std::size_t i, std::size_t n) {
        std::uint8_t b = from[i];
        if (big5_single(b))
            return {unit::byte, 1, b};
        if (i + 1 == n)
            return {in_a1_fe(b) ? unit::cut : unit::lacking, 1, 0};
        if (std::uint16_t pair = pair_at(from + i); pair != 0)
            return {unit::pair, 2, pair};
        // As the system's BIG5 skips: a lead and a trail byte that are no character whole,
        // any other byte alone.
        return {
            unit::lacking,
            static_cast<std::uint8_t>(has_lead(b) && big5_trail_index(from[i + 1]) >= 0 ? 2 : 1),
            0};
    }
};

struct from_internal {
    static constexpr std::size_t plain_width = 4, pair_width = 4;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room, unsigned& place) {
        return copy_plain_narrow(from, n / 4, to, room, place);
    }
    static int plain_at(const std::uint8_t* at) {
        std::uint32_t c = get_ucs4(at);
        return c < 0x80 ? static_cast<int>(c) : -1;
    }
    static std::uint16_t pair_at(const std::uint8_t* at) {
        std::uint16_t code = code_of(big5_form_blocks, big5_form_codes, get_ucs4(at));
        return code >= 0x100 ? code : 0;
    }
    static bool put_pair(const std::uint8_t* at, std::uint8_t* to, bool& plane2) {
        std::uint16_t code = pair_at(at);
        to[0] = static_cast<std::uint8_t>(code >> 8 & 0x7F);
        to[1] = static_cast<std::uint8_t>(code);
        plane2 = (code & form_plane2) != 0;
        return code != 0;
    }
    static unit read(const std::uint8_t* from, std::size_t i, std::size_t n) {
        if (n - i < 4)
            return {unit::cut, 4, 0};
        std::uint32_t c = get_ucs4(from + i);
        if (c < 0x80)
            return {unit::byte, 4, static_cast<std::uint16_t>(c)};
        std::uint16_t code = code_of(big5_form_blocks, big5_form_codes, c);
        if (code != 0)
            return {code >= 0x100 ? unit::pair : unit::byte, 4, code};
        return {dropped(c) ? unit::dropped : unit::lacking, 4, 0};
    }
};

template <class source>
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
            // The characters of the run, either plane, up to the end of the chunk it is in and
            // as many as surely fit, each with an escape (the rest go one by one, below).
            std::size_t most = std::min({(n - i) / source::pair_width, (room - o) / 4,
                                         static_cast<std::size_t>((chunk_bytes - place) / 2)});
            bool plane2 = mode == run::plane2;
            std::size_t k = 0;
            for (; k < most; ++k) {
                bool second_plane = false;
                if (!source::put_pair(from + i, to + o, second_plane))
                    break;
                if (second_plane != plane2) {
                    // The other plane's escape before the pair.
                    to[o + 2] = to[o];
                    to[o + 3] = to[o + 1];
                    to[o] = '~';
                    to[o + 1] = second_plane ? '<' : '>';
                    o += 2;
                    plane2 = second_plane;
                }
                i += source::pair_width;
                o += 2;
            }
            mode = plane2 ? run::plane2 : run::plane1;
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
            run plane = (u.value & form_plane2) != 0 ? run::plane2 : run::plane1;
            bool close = mode != run::ascii && closes_before_pair(place);
            bool escape = close || mode != plane;
            std::size_t need = (close ? 2 : 0) + (escape ? 2 : 0) + 2;
            if (room - o < need)
                return done(stop::output_full);
            if (close) {
                to[o++] = '~';
                to[o++] = '}';
            }
            if (escape) {
                to[o++] = '~';
                to[o++] = plane == run::plane1 ? '>' : '<';
                mode = plane;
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
                progress p = encode<from_big5>(after, s.text, out.subspan(o), {});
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

// BIG5 has no states: ending the text only forgets the run.
bool end_decoding(state_word& state, std::span<std::uint8_t>, std::size_t& written) {
    written = 0;
    state = with_run(state, run::ascii, 0);
    return true;
}

bool end_encoding(state_word& state, std::span<std::uint8_t> out, std::size_t& written) {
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

} // namespace

// A character in the form is at most a plane's escape and its pair; the encoder writes at most
// "~}", an escape and a pair for a character, at the start of a chunk.
const conversion big5_form_to_big5{
    big5_form_name, "BIG5//", decode<to_big5>, end_decoding, 1, 4, 1, 2};
const conversion big5_form_to_internal{
    big5_form_name, "INTERNAL", decode<to_internal>, end_decoding, 1, 4, 4, 4};
const conversion big5_to_big5_form{
    "BIG5//", big5_form_name, encode<from_big5>, end_encoding, 1, 2, 1, 6};
const conversion internal_to_big5_form{
    "INTERNAL", big5_form_name, encode<from_internal>, end_encoding, 4, 4, 1, 6, "BIG5//TRANSLIT"};

} // namespace iconvmod
