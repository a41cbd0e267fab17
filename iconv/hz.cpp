// HZ (RFC 1843) to and from EUC-CN, the conversions of the HZ-GB-2312 module.
//
// Decoding is strict: in ASCII mode a byte below 0x80 stands for itself and a tilde begins
// "~~" (a tilde), "~{" (GB mode) or "~" and a line feed (a line continuation, which gives
// nothing); in GB mode "~}" ends the run and every other unit is a pair of 0x21 to 0x7E that
// is a GB2312 character with bit 7 cleared. Anything else is invalid: a byte with bit 7 set, any
// other escape, a line feed, a blank or a control byte in a run, a pair that is no character.
// Encoding writes what simpfold writes for the same text (run_state.h).
#include "iconv/charset_tables.h"
#include "iconv/plain_lanes.h"
#include "iconv/run_state.h"

#include <algorithm>

namespace iconvmod {

namespace {

constexpr bool in_21_7e(std::uint8_t b) {
    return b >= 0x21 && b <= 0x7E;
}

// A GB2312 character in a run: two bytes of 0x21 to 0x7E, the first no tilde.
inline bool is_pair(std::uint8_t b, std::uint8_t c) {
    return gb2312_hz_pair(b, c);
}

// What the decoder writes: EUC-CN, or glibc's internal form (UCS-4 in the host's order).
struct to_euc_cn {
    static constexpr std::size_t one = 1, pair = 2;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room) {
        return iconvmod::copy_plain(from, n, to, room, nullptr);
    }
    static void put_one(std::uint8_t* to, std::uint8_t b) { *to = b; }
    static void put_pair(std::uint8_t* to, std::uint8_t b, std::uint8_t c) {
        to[0] = b | 0x80;
        to[1] = c | 0x80;
    }
};
struct to_internal {
    static constexpr std::size_t one = 4, pair = 4;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room) {
        return copy_plain_wide(from, n, to, room);
    }
    static void put_one(std::uint8_t* to, std::uint8_t b) { put_ucs4(to, b); }
    static void put_pair(std::uint8_t* to, std::uint8_t b, std::uint8_t c) {
        put_ucs4(to, gb2312_unicode[b << 7 | c]);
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
            if (b < 0x80 && b != '~')
                return done(stop::output_full);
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
                if (c == '{' || c == '\n') {
                    if (c == '{')
                        mode = run::gb;
                    i += 2;
                    continue;
                }
            }
        } else {
            while (i + 1 < n && room - o >= form::pair) {
                std::uint8_t b = from[i], c = from[i + 1];
                if (!is_pair(b, c))
                    break;
                form::put_pair(to + o, b, c);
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
                if (b == '~' && c == '}') {
                    mode = run::ascii;
                    i += 2;
                    continue;
                }
                if (is_pair(b, c))
                    return done(stop::output_full);
                // A pair of printable bytes that is no character is skipped whole, and so is a
                // tilde with the byte after it (no "~}"), which keeps the pairs after them in
                // step; any other byte alone.
                bad = b == '~' || (in_21_7e(b) && in_21_7e(c)) ? 2 : 1;
            }
        }
        if (!how.skip_invalid)
            return done(stop::invalid);
        i += bad;
        ++skipped;
    }
}

// What the encoders read: EUC-CN, or glibc's internal form. A unit of the input is a byte that
// stands for itself (ASCII), a character of GB2312 (its pair as HZ writes it), a character that
// gives nothing (dropped), the start of a unit that the input cuts short, or a unit that is no
// character of GB2312 (lacking), `size` bytes of input.
struct unit {
    enum kind : std::uint8_t { byte, pair, dropped, cut, lacking };
    kind what;
    std::uint8_t size;
    std::uint16_t value; // the byte, or the pair (first byte high)
};

struct from_euc_cn {
    static constexpr std::size_t plain_width = 1, pair_width = 2;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room, unsigned& place) {
        return iconvmod::copy_plain(from, n, to, room, &place);
    }
    // The byte at `at` when it stands for itself, else -1.
    static int plain_at(const std::uint8_t* at) { return *at < 0x80 ? *at : -1; }
    // The pair of the character whose bytes are at `at`, or 0 when they are none.
    static std::uint16_t pair_at(const std::uint8_t* at) {
        return gb2312_has(at[0], at[1])
                   ? static_cast<std::uint16_t>((at[0] & 0x7F) << 8 | (at[1] & 0x7F))
                   : 0;
    }
    // Writes the pair of the character at `at` to `to`; false, and nothing written, for none.
    static bool put_pair(const std::uint8_t* at, std::uint8_t* to) {
        std::uint8_t b = at[0], c = at[1];
        if (!gb2312_has(b, c))
            return false;
        to[0] = b & 0x7F;
        to[1] = c & 0x7F;
        return true;
    }
    static unit read(const std::uint8_t* from, std::size_t i, std::size_t n) {
        std::uint8_t b = from[i];
        if (b < 0x80)
            return {unit::byte, 1, b};
        if (i + 1 == n)
            return {in_a1_fe(b) ? unit::cut : unit::lacking, 1, 0};
        if (std::uint16_t pair = pair_at(from + i); pair != 0)
            return {unit::pair, 2, pair};
        // As the system's GB2312 skips: a pair of two bytes of 0xA1 to 0xFE that is no
        // character whole, any other byte alone.
        return {unit::lacking,
                static_cast<std::uint8_t>(in_a1_fe(b) && in_a1_fe(from[i + 1]) ? 2 : 1), 0};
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
        std::uint16_t code = code_of(gb2312_hz_blocks, gb2312_hz_codes, get_ucs4(at));
        return code >= 0x100 ? code : 0;
    }
    static bool put_pair(const std::uint8_t* at, std::uint8_t* to) {
        std::uint16_t code = pair_at(at);
        to[0] = static_cast<std::uint8_t>(code >> 8);
        to[1] = static_cast<std::uint8_t>(code);
        return code != 0;
    }
    static unit read(const std::uint8_t* from, std::size_t i, std::size_t n) {
        if (n - i < 4)
            return {unit::cut, 4, 0};
        std::uint32_t c = get_ucs4(from + i);
        if (c < 0x80)
            return {unit::byte, 4, static_cast<std::uint16_t>(c)};
        if (std::uint16_t code = code_of(gb2312_hz_blocks, gb2312_hz_codes, c); code >= 0x100)
            return {unit::pair, 4, code};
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
        if (mode == run::gb && place != 0) {
            // The characters of the run, up to the end of the chunk it is in.
            std::size_t most = std::min({(n - i) / source::pair_width, (room - o) / 2,
                                         static_cast<std::size_t>((chunk_bytes - place) / 2)});
            std::size_t k = 0;
            for (; k < most && source::put_pair(from + i, to + o); ++k) {
                i += source::pair_width;
                o += 2;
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
                // Plain text, up to a tilde, a character of two bytes or the end of the room.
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
            std::size_t need = (mode == run::gb ? 2 : 0) + (b == '~' ? 2 : 1);
            if (room - o < need)
                return done(stop::output_full);
            if (mode == run::gb) {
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
            bool close = mode == run::gb && closes_before_pair(place);
            std::size_t need = (close ? 4 : mode == run::gb ? 0 : 2) + 2;
            if (room - o < need)
                return done(stop::output_full);
            if (close) {
                to[o++] = '~';
                to[o++] = '}';
            }
            if (close || mode != run::gb) {
                to[o++] = '~';
                to[o++] = '{';
                mode = run::gb;
            }
            to[o] = static_cast<std::uint8_t>(u.value >> 8);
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
                progress p = encode<from_euc_cn>(after, s.text, out.subspan(o), {});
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

// EUC-CN has no states: ending the text only forgets the run.
bool end_decoding(state_word& state, std::span<std::uint8_t>, std::size_t& written) {
    written = 0;
    state = with_run(state, run::ascii, 0);
    return true;
}

bool end_encoding(state_word& state, std::span<std::uint8_t> out, std::size_t& written) {
    written = 0;
    if (run_of(state) == run::gb) {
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

// A character in HZ is at most "~{" and its pair; the encoder writes at most "~}~{" and a
// pair before a character, at the start of a chunk.
const conversion hz_to_euc_cn{hz_name, "EUC-CN//", decode<to_euc_cn>, end_decoding, 1, 4, 1, 2};
const conversion hz_to_internal{hz_name, "INTERNAL", decode<to_internal>, end_decoding, 1, 4, 4, 4};
const conversion euc_cn_to_hz{"EUC-CN//", hz_name, encode<from_euc_cn>, end_encoding, 1, 2, 1, 6};
const conversion internal_to_hz{"INTERNAL", hz_name, encode<from_internal>, end_encoding, 4, 4,
                                1,          6,       "EUC-CN//TRANSLIT"};

} // namespace iconvmod
