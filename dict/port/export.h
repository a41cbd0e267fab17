// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// A dictionary as a table: every key alternative with the value it gives (a reference as
// the value it shares), an LB_List entry as one candidate per code, in entry order, the
// texts in UTF-8.
#pragma once

#include "dict/port/charset.h"
#include "dict/port/table.h"

#include "dict/dump/image.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lexport {

struct Exported {
    std::size_t entries = 0;    // entries of the dictionary
    std::size_t candidates = 0; // lines of code and text written
    std::size_t left_key = 0;   // entries whose key no line of the table can carry
    // Candidates whose codes do not convert, or convert into blanks or control characters
    // (or, for Rime, into a text that begins with "#").
    std::size_t left_charset = 0;
    std::string text;
};

// The table for `d`, a dictionary of the plain or the two-letter layout. The Rime and the
// cin tables are named after the dictionary name, or `fallback_name` when it has none that
// can be used. Throws std::runtime_error when iconv lacks the charset.
Exported export_table(const lexdump::Dictionary& d, TableKind kind, Charset cs,
                      std::string_view fallback_name);

} // namespace lexport
