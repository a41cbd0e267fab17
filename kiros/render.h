// Turns a session's screen into text: one line per row, as UTF-8.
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
std::string render(const State& state, RenderMode mode);

} // namespace kiros
