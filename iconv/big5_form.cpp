// The seven-bit Big5 form to and from BIG5, the conversions of the KIROS-BIG5-7BIT module.
//
// Decoding is strict: outside a run a byte that is a one-byte BIG5 character stands for itself
// and a tilde begins "~~" (a tilde), "~>" (a run of plane 1) or "~<" (a run of plane 2); in a
// run "~}" ends it, the other plane's escape changes the plane, and every other unit is a pair
// of 0x21 to 0x7E that numbers a BIG5 character of the run's plane. Anything else is invalid.
// Encoding writes what tradfold writes for the same text (run_state.h).
#include "convert/big5_planes.h"
#include "iconv/charset_tables.h"
#include "iconv/form_decoder.h"
#include "iconv/form_encoder.h"

namespace iconvmod {

namespace {

// The plane's characters: plane 1 holds the leads 0xA1 to 0xC8, plane 2 those from 0xC9.
constexpr int plane_size(run plane) {
    return plane == run::plane1 ? 40 * 157 : 54 * 157;
}
constexpr std::int16_t plane_base(run plane) {
    return plane == run::plane1 ? convert::plane1_base : convert::plane2_base;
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

// What the decoder writes: BIG5, or glibc's internal form.
struct to_big5 : to_bytes {
    static void put_pair(std::uint8_t* to, run plane, std::uint8_t b, std::uint8_t c, int) {
        std::int16_t first = b, second = c;
        convert::plane_to_big5(first, second, plane_base(plane));
        to[0] = static_cast<std::uint8_t>(first);
        to[1] = static_cast<std::uint8_t>(second);
    }
};
struct to_internal : to_ucs4 {
    static void put_pair(std::uint8_t* to, run, std::uint8_t, std::uint8_t, int code) {
        put_ucs4(to, big5_unicode[code]);
    }
};

// What the encoders read: BIG5 (its one-byte character 0x80 stands for itself too), or glibc's
// internal form.
struct from_big5 {
    static constexpr std::size_t plain_width = 1, pair_width = 2;
    static std::size_t copy_plain(const std::uint8_t* from, std::size_t n, std::uint8_t* to,
                                  std::size_t room, unsigned& place) {
        return iconvmod::copy_plain(from, n, to, room, &place);
    }
    static int plain_at(const std::uint8_t* at) { return *at < 0x80 ? *at : -1; }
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
    static unit read(const std::uint8_t* from, std::size_t i, std::size_t n) {
        std::uint8_t b = from[i];
        if (big5_single(b))
            return {unit::byte, 1, b};
        if (i + 1 == n)
            return {in_a1_fe(b) ? unit::cut : unit::lacking, 1, 0};
        std::uint8_t pair[2];
        bool plane2 = false;
        if (put_pair(from + i, pair, plane2))
            return {
                unit::pair, 2,
                static_cast<std::uint16_t>((plane2 ? form_plane2 : 0) | pair[0] << 8 | pair[1])};
        // As the system's BIG5 skips: a lead and a trail byte that are no character whole,
        // any other byte alone.
        return {
            unit::lacking,
            static_cast<std::uint8_t>(has_lead(b) && big5_trail_index(from[i + 1]) >= 0 ? 2 : 1),
            0};
    }
};
using from_internal = from_ucs4<big5_form_blocks, big5_form_codes, true>;

// The form's escapes: "~>" opens a run of plane 1, "~<" one of plane 2, and in a run the other
// plane's escape changes the plane.
struct big5_form {
    static bool single(std::uint8_t b) { return big5_single(b); }
    static bool opens(std::uint8_t c, run& mode) {
        if (c != '>' && c != '<')
            return false;
        mode = c == '>' ? run::plane1 : run::plane2;
        return true;
    }
    static bool switches(std::uint8_t c, run& mode) {
        if (c != (mode == run::plane1 ? '<' : '>'))
            return false;
        mode = mode == run::plane1 ? run::plane2 : run::plane1;
        return true;
    }
    // The BIG5 character that the pair (b, c) stands for in `plane`, as its index in
    // big5_chars, or -1 when the pair numbers none.
    static int pair_code(run plane, std::uint8_t b, std::uint8_t c) {
        if (!in_21_7e(b) || !in_21_7e(c))
            return -1;
        int index = (b - 0x21) * 94 + (c - 0x21);
        if (index >= plane_size(plane))
            return -1;
        int code = (plane_base(plane) - 0xA1) * 157 + index;
        return big5_chars[code] != 0 ? code : -1;
    }

    static constexpr bool planes = true;
    static std::uint8_t escape(run plane) { return plane == run::plane1 ? '>' : '<'; }
    static run run_of_pair(std::uint16_t value) {
        return (value & form_plane2) != 0 ? run::plane2 : run::plane1;
    }
    using eight_bit = from_big5;
};

} // namespace

// A character in the form is at most a plane's escape and its pair; the encoder writes at most
// "~}", an escape and a pair for a character, at the start of a chunk.
const conversion big5_form_to_big5 = {
    big5_form_name, "BIG5//", decode<big5_form, to_big5>, end_decoding, 1, 4, 1, 2};
const conversion big5_form_to_internal = {
    big5_form_name, "INTERNAL", decode<big5_form, to_internal>, end_decoding, 1, 4, 4, 4};
const conversion big5_to_big5_form = {
    "BIG5//", big5_form_name, encode<big5_form, from_big5>, end_encoding, 1, 2, 1, 6};
const conversion internal_to_big5_form = {
    "INTERNAL", big5_form_name,  encode<big5_form, from_internal>, end_encoding, 4, 4, 1,
    6,          "BIG5//TRANSLIT"};

} // namespace iconvmod
