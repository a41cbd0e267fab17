// dict/layouts/: the file writers and their sinks.
// Appends one record to the direct-translation table.
#include "dict/layouts/direct.h"

#include <cstdio>
#include <cstring>

namespace lex {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// The character a key field stands for: its first byte, or after a backslash the byte
// that follows, or the low 8 bits of the decimal number that follows.
std::uint8_t dtd_char(std::string_view t) {
    if (t[0] != '\\' || t.size() < 2)
        return static_cast<std::uint8_t>(t[0]);
    if (!digit(t[1]))
        return static_cast<std::uint8_t>(t[1]);
    std::uint8_t n = 0;
    for (std::size_t i = 1; i < t.size() && digit(t[i]); i++)
        n = static_cast<std::uint8_t>(n * 10 + (t[i] - '0'));
    return n;
}

int refuse(Compiler& c, Fault fault, const char* what, std::string_view t) {
    return fail(c, fault, "ERROR: %s at entry %.*s", what, static_cast<int>(t.size()), t.data());
}

} // namespace

int add_dtd_entry(Compiler& c, std::string_view t, std::string_view v) {
    if (t.empty())
        return 1;
    const std::uint8_t ch = dtd_char(t);
    // A record for 00 would read as the table's end and hide every record after it.
    if (ch == 0)
        return refuse(c, Fault::table_char_00, "Character 00 would end the translation table", t);
    if (v.size() > kDtdMaxText)
        return refuse(c, Fault::table_text_long, "Translation text over 255 bytes", t);
    if (c.dtd_index + kDtdTextAt + v.size() + kDtdEndSize > kDtdTableSize) {
        return fail(c, Fault::table_full, "ERROR: Translation table overflow at entry %.*s (%u)",
                    static_cast<int>(t.size()), t.data(), static_cast<unsigned>(c.dtd_index));
    }
    std::uint8_t* record = c.BUF.data() + c.dtd_index;
    if (!v.empty())
        std::memcpy(record + kDtdTextAt, v.data(), v.size());
    record[kDtdCharAt] = ch;
    record[kDtdLengthAt] = static_cast<std::uint8_t>(v.size());
    record[kDtdZeroAt] = 0;
    c.dtd_index = static_cast<std::uint16_t>(c.dtd_index + kDtdTextAt + v.size());
    return 1;
}

} // namespace lex
