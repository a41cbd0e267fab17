// The seven-bit Big5 form to and from BIG5, the conversions of the KIROS-BIG5-7BIT module.
//
// Decoding is strict: outside a run a byte that is a one-byte BIG5 character stands for itself
// and a tilde begins "~~" (a tilde), "~>" (a run of plane 1) or "~<" (a run of plane 2); in a
// run "~}" ends it, the other plane's escape changes the plane, and every other unit is a pair
// of 0x21 to 0x7E that numbers a BIG5 character of the run's plane. Anything else is invalid.
// Encoding writes what tradfold writes for the same text (run_state.h).
#include "convert/big5_planes.h"
#include "iconv/charset_tables.h"
#include "iconv/run_state.h"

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

// The BIG5 character that the pair (b, c) stands for in `plane`, as its bit in big5_bits, or -1
// when the pair numbers none.
inline int pair_code(run plane, std::uint8_t b, std::uint8_t c) {
    if (!in_21_7e(b) || !in_21_7e(c))
        return -1;
    int index = (b - 0x21) * 94 + (c - 0x21);
    if (index >= plane_size(plane))
        return -1;
    int code = (plane_base(plane) - 0xA1) * 157 + index;
    return bit_at(big5_bits, code) ? code : -1;
}

// Whether BIG5 has any character with this lead byte.
bool has_lead(std::uint8_t lead) {
    if (!in_a1_fe(lead))
        return false;
    for (int t = 0; t < 157; ++t) {
        if (bit_at(big5_bits, (lead - 0xA1) * 157 + t))
            return true;
    }
    return false;
}

progress decode(state_word& state, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                bool skip_invalid) {
    const std::uint8_t* from = in.data();
    const std::size_t n = in.size();
    std::uint8_t* to = out.data();
    const std::size_t room = out.size();
    std::size_t i = 0, o = 0, skipped = 0;
    run mode = run_of(state);
    auto done = [&](stop why) {
        state = with_run(state, mode, 0);
        return progress{i, o, skipped, why};
    };
    for (;;) {
        std::size_t bad; // bytes of an invalid unit at i
        if (mode == run::ascii) {
            std::size_t most = i + (room - o < n - i ? room - o : n - i);
            while (i < most && from[i] < 0x80 && from[i] != '~')
                to[o++] = from[i++];
            if (i == n)
                return done(stop::input_used);
            std::uint8_t b = from[i];
            if (b != '~' && big5_single(b)) {
                if (o == room)
                    return done(stop::output_full);
                to[o++] = b;
                ++i;
                continue;
            }
            bad = 1;
            if (b == '~') {
                if (i + 1 == n)
                    return done(stop::incomplete);
                std::uint8_t c = from[i + 1];
                if (c == '~') {
                    if (o == room)
                        return done(stop::output_full);
                    to[o++] = '~';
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
            const std::int16_t base = plane_base(mode);
            while (i + 1 < n && room - o >= 2 && pair_code(mode, from[i], from[i + 1]) >= 0) {
                std::int16_t first = from[i], second = from[i + 1];
                convert::plane_to_big5(first, second, base);
                to[o] = static_cast<std::uint8_t>(first);
                to[o + 1] = static_cast<std::uint8_t>(second);
                o += 2;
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
        if (!skip_invalid)
            return done(stop::invalid);
        i += bad;
        ++skipped;
    }
}

progress encode(state_word& state, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                bool skip_invalid) {
    const std::uint8_t* from = in.data();
    const std::size_t n = in.size();
    std::uint8_t* to = out.data();
    const std::size_t room = out.size();
    std::size_t i = 0, o = 0, skipped = 0;
    run mode = run_of(state);
    unsigned place = place_of(state);
    auto done = [&](stop why) {
        state = with_run(state, mode, place);
        return progress{i, o, skipped, why};
    };
    while (i < n) {
        std::uint8_t b = from[i];
        if (big5_single(b)) {
            if (mode == run::ascii && b != '~' && o < room) {
                // Plain text, up to a tilde, a byte of 0x80 or more or the end of the room.
                std::size_t most = i + (room - o < n - i ? room - o : n - i);
                do {
                    to[o++] = b;
                    place = place_after(place, b);
                    if (++i == most)
                        break;
                    b = from[i];
                } while (b < 0x80 && b != '~');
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
            ++i;
            continue;
        }
        if (i + 1 == n) {
            if (in_a1_fe(b))
                return done(stop::incomplete);
        } else if (std::uint8_t c = from[i + 1]; big5_has(b, c)) {
            run plane = b < convert::plane2_base ? run::plane1 : run::plane2;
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
            std::int16_t first = b, second = c;
            convert::big5_to_plane(first, second, plane_base(plane));
            to[o] = static_cast<std::uint8_t>(first);
            to[o + 1] = static_cast<std::uint8_t>(second);
            o += 2;
            i += 2;
            place = place_after_pair(place);
            continue;
        }
        if (!skip_invalid)
            return done(stop::invalid);
        // As the system's BIG5 skips: a lead and a trail byte that are no character whole,
        // any other byte alone.
        i += i + 1 < n && has_lead(b) && big5_trail_index(from[i + 1]) >= 0 ? 2 : 1;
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
const conversion big5_form_to_big5{big5_form_name, "BIG5//", decode, end_decoding, 1, 4, 1, 2};
const conversion big5_to_big5_form{"BIG5//", big5_form_name, encode, end_encoding, 1, 2, 1, 6};

} // namespace iconvmod
