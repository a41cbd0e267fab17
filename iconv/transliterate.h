// The system's own transliteration, for the conversions from glibc's internal form: a character
// that GB2312 or BIG5 lacks is handed, with the input after it, to the system's conversion from
// the internal form to that charset with //TRANSLIT, and what that conversion does with it is
// what the module does. So the substitute is glibc's for that character (its locale's tables,
// the calling thread's locale, the default "?"), and so is whatever glibc's lookup makes of the
// characters after it: the system's conversion sees the same input up to the end of the call.
//
// The system's conversion is asked for its first unit only: given output room for one byte,
// then more, it takes nothing until the room holds its whole substitute, so the smallest room
// in which it takes something is that of the substitute, and what it took then is the unit.
//
// The conversion is opened at its first use and closed with the object, which a step makes for
// one call of its gconv: nothing outlives the call, and no two threads share one. (It cannot be
// kept with the step: glibc calls a step's end function with its own lock held, under which
// iconv_close would wait forever; and opening one costs about 0.2 µs.)
#pragma once

#include "iconv/conversion.h"

#include <cstddef>
#include <cstdint>
#include <iconv.h>
#include <span>

namespace iconvmod {

struct system_transliteration {
    const char* charset; // for iconv_open, the suffix included ("EUC-CN//TRANSLIT")
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // The longest substitute taken; the system's are a few characters.
    static constexpr std::size_t most_bytes = 256;
    std::uint8_t text[most_bytes] = {};

    explicit system_transliteration(const char* charset_name) : charset(charset_name) {}
    system_transliteration(const system_transliteration&) = delete;
    system_transliteration& operator=(const system_transliteration&) = delete;
    ~system_transliteration();

    // For options::translit; valid while this object lives.
    transliteration hook();
};

// The substitute for the character at the start of `rest` (whole characters of the internal
// form): stop::invalid when the system's conversion cannot be opened, or has none for it, or
// one longer than most_bytes.
substitution substitute(system_transliteration& system, std::span<const std::uint8_t> rest);

} // namespace iconvmod
