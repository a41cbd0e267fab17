// Turns a session's screen into text: one line per row, in UTF-8 or in another character set.
#pragma once

#include "kiros/services.h"

#include <string>

namespace kiros {

enum class RenderMode {
    plain, // text only, trailing blanks trimmed
    ansi,  // with the attribute's colours as ANSI escapes, for a terminal
};

// In Chinese mode a double-byte cell pair is the GB2312 character of its two bytes; outside
// it, and for single cells, each byte is its code page 437 character.
//
// `codeset` names the character set written (as iconv and nl_langinfo(CODESET) name them).
// UTF-8 gets every character, an invalid pair as two U+FFFD. Any other set keeps one byte per
// column, as a terminal of a double-byte set shows them: a double-byte character is written as
// its two bytes in the set, or "??" when the set lacks it; a single-byte cell as its one byte
// in the set, else a box-drawing character as '-', '|', '/', '\' or '+' and anything else as
// '?'. A set iconv does not know is written as ASCII.
std::string render(const State& state, RenderMode mode, const std::string& codeset = "UTF-8");

// Whether a codeset name is UTF-8 (however spelled: "UTF-8", "utf8").
bool is_utf8(const std::string& codeset);

} // namespace kiros
