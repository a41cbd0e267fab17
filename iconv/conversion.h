// The conversions the charset modules offer, all under one contract.
//
// A conversion turns bytes of one charset into bytes of another, one unit at a time: a
// character, or an escape that only changes the state. It starts in the state it is given and
// leaves the state after the last unit it took. A unit is taken whole or not at all: one whose
// bytes the input cuts short stops the conversion (incomplete), one whose output does not fit
// stops it too (output full), and so does one that is no valid unit of the charset (invalid),
// unless invalid units are to be skipped: then it is passed over (the fewest bytes that make it
// invalid, as the system's own charsets skip) and counted. `read` is where the conversion
// stopped: the start of the unit it stopped at, or the end of the input.
//
// Run again from the same state on the same input, a conversion takes the same units, so an
// output area cut down to what a later step took of the output stops it at the matching unit
// (which is how a step that is not the last backs up its input).
//
// A conversion from glibc's internal form (UCS-4 in the host's order, four bytes a character)
// meets characters that its charset lacks. They are invalid units, unless transliteration is
// asked for (//TRANSLIT): then the conversion hands the input from that character on to the
// system's own conversion to the 8-bit charset under it (transliterate.h), which takes the
// character, with any after it that it takes together with it, and gives 8-bit text for them;
// the conversion writes that text as its own and counts the characters so replaced.
//
// The state is a 32-bit word kept in the conversion's mbstate_t; 0 is the initial state. The
// conversions use its low 16 bits; the step above them (gconv_step.h) keeps a byte held over
// from one call to the next in the high 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace iconvmod {

using state_word = std::uint32_t;

enum class stop : std::uint8_t { input_used, output_full, invalid, incomplete };

struct progress {
    std::size_t read = 0;        // input bytes taken
    std::size_t written = 0;     // output bytes stored
    std::size_t skipped = 0;     // invalid units skipped
    std::size_t substituted = 0; // characters replaced by what the system transliterated them to
    stop why = stop::input_used;
};

// What the system's own conversion gives for a character the charset lacks (and for those it
// takes with it): `why` is input_used when it took `read` bytes of the input and gave `text`
// (8-bit text of the charset, valid until the next substitution) for them; invalid when it has no
// substitute; incomplete when it needs more input to tell.
struct substitution {
    std::size_t read = 0;
    std::span<const std::uint8_t> text;
    std::size_t replaced = 0; // of the characters taken, those replaced (irreversible)
    stop why = stop::invalid;
};

struct transliteration {
    void* context = nullptr;
    // Given the input from the character on (whole characters).
    substitution (*substitute)(void* context, std::span<const std::uint8_t> rest) = nullptr;
};

struct options {
    bool skip_invalid = false;                 // skip and count invalid units
    const transliteration* translit = nullptr; // for a conversion from the internal form
};

struct conversion {
    const char* from; // the charset names as the modules' configuration gives them
    const char* to;
    progress (*convert)(state_word& state, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out, const options& how);
    // Writes what brings the output back to the initial state (the end of an open run) and
    // sets the initial state; false, and nothing changed, when `out` is too small for it.
    bool (*reset)(state_word& state, std::span<std::uint8_t> out, std::size_t& written);
    // Bytes of one unit on each side, escapes included (what glibc sizes its buffers by).
    int min_from, max_from, min_to, max_to;
    // For a conversion from the internal form: the system's 8-bit charset that transliterates
    // for it, as iconv_open names it with the suffix; null for the others.
    const char* transliterated_by = nullptr;
};

// HZ (RFC 1843) to and from GB2312 in its 8-bit form, EUC-CN; and HZ to and from glibc's
// internal form through the system's GB2312 tables.
extern const conversion hz_to_euc_cn;
extern const conversion euc_cn_to_hz;
extern const conversion hz_to_internal;
extern const conversion internal_to_hz;

// The seven-bit Big5 form to and from BIG5, and to and from the internal form.
extern const conversion big5_form_to_big5;
extern const conversion big5_to_big5_form;
extern const conversion big5_form_to_internal;
extern const conversion internal_to_big5_form;

// The charset names, as `iconv -l` lists them, and the aliases.
inline constexpr const char* hz_name = "HZ-GB-2312//";
inline constexpr const char* big5_form_name = "KIROS-BIG5-7BIT//";

} // namespace iconvmod
