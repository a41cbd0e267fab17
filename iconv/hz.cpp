// HZ (RFC 1843) to and from EUC-CN, the conversions of the HZ-GB-2312 module.
//
// Decoding is strict: in ASCII mode a byte below 0x80 stands for itself and a tilde begins
// "~~" (a tilde), "~{" (GB mode) or "~" and a line feed (a line continuation, which gives
// nothing); in GB mode "~}" ends the run and every other unit is a pair of 0x21 to 0x7E that
// is a GB2312 character with bit 7 cleared. Anything else is invalid: a byte with bit 7 set, any
// other escape, a line feed, a blank or a control byte in a run, a pair that is no character.
// Encoding writes what simpfold writes for the same text (run_state.h).
#include "iconv/charset_tables.h"
#include "iconv/form_decoder.h"
#include "iconv/form_encoder.h"

namespace iconvmod {

namespace {

// What the decoder writes: EUC-CN, or glibc's internal form.
struct to_euc_cn : to_bytes {
    static void put_pair(std::uint8_t* to, run, std::uint8_t b, std::uint8_t c, int) {
        to[0] = b | 0x80;
        to[1] = c | 0x80;
    }
};
struct to_internal : to_ucs4 {
    static void put_pair(std::uint8_t* to, run, std::uint8_t, std::uint8_t, int code) {
        put_ucs4(to, gb2312_unicode[code]);
    }
};

// What the encoders read: EUC-CN, or glibc's internal form.
struct from_euc_cn {
    static constexpr std::size_t plain_width = 1, pair_width = 2;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room, unsigned& place) {
        return iconvmod::copy_plain(from, n, to, room, &place);
    }
    static int plain_at(const std::uint8_t* at) { return *at < 0x80 ? *at : -1; }
    static bool put_pair(const std::uint8_t* at, std::uint8_t* to, bool&) {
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
        std::uint8_t c = from[i + 1];
        if (gb2312_has(b, c))
            return {unit::pair, 2, static_cast<std::uint16_t>((b & 0x7F) << 8 | (c & 0x7F))};
        // As the system's GB2312 skips: a pair of two bytes of 0xA1 to 0xFE that is no
        // character whole, any other byte alone.
        return {unit::lacking, static_cast<std::uint8_t>(in_a1_fe(b) && in_a1_fe(c) ? 2 : 1), 0};
    }
};
using from_internal = from_ucs4<gb2312_hz_blocks, gb2312_hz_codes, false>;

// HZ's escapes: "~{" opens the one run, of GB2312 characters, and "~" with a line feed is a
// line continuation outside a run.
struct hz_form {
    static bool single(std::uint8_t b) { return b < 0x80; }
    static bool opens(std::uint8_t c, run& mode) {
        if (c == '{')
            mode = run::gb;
        return c == '{' || c == '\n';
    }
    static bool switches(std::uint8_t, run&) { return false; }
    // A GB2312 character in a run: two bytes of 0x21 to 0x7E, the first no tilde; its place in
    // the tables.
    static int pair_code(run, std::uint8_t b, std::uint8_t c) {
        return gb2312_hz_pair(b, c) ? b << 7 | c : -1;
    }

    static constexpr bool planes = false;
    static std::uint8_t escape(run) { return '{'; }
    static run run_of_pair(std::uint16_t) { return run::gb; }
    using eight_bit = from_euc_cn;
};

} // namespace

// A character in HZ is at most "~{" and its pair; the encoder writes at most "~}~{" and a
// pair before a character, at the start of a chunk.
const conversion hz_to_euc_cn = {
    hz_name, "EUC-CN//", decode<hz_form, to_euc_cn>, end_decoding, 1, 4, 1, 2};
const conversion hz_to_internal = {
    hz_name, "INTERNAL", decode<hz_form, to_internal>, end_decoding, 1, 4, 4, 4};
const conversion euc_cn_to_hz = {
    "EUC-CN//", hz_name, encode<hz_form, from_euc_cn>, end_encoding, 1, 2, 1, 6};
const conversion internal_to_hz = {
    "INTERNAL", hz_name,           encode<hz_form, from_internal>, end_encoding, 4, 4, 1,
    6,          "EUC-CN//TRANSLIT"};

} // namespace iconvmod
