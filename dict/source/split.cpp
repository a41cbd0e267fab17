// dict/source/: the source reader.
// Splits a source line into its four fields.
#include "dict/source/reader.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace lex {

namespace {

bool ends_field(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// Copies the field at `pos` into `field` (cut to its capacity, never past it) and
// returns the position after it in the line.
std::size_t take_field(Compiler& c, std::size_t pos, std::span<char> field, int i) {
    const char* s = c.s;
    while (s[pos] == ' ' || s[pos] == '\t')
        pos++;
    std::size_t start = pos;
    while (!ends_field(s[pos]))
        pos++;
    std::size_t len = pos - start;
    c.field_pos[i] = static_cast<std::uint16_t>(start);
    c.field_len[i] = static_cast<std::uint16_t>(len);
    std::size_t kept = std::min(len, field.size() - 1);
    std::memcpy(field.data(), s + start, kept);
    field[kept] = '\0';
    return pos;
}

} // namespace

int split(Compiler& c) {
    if (c.s[0] == '#')
        c.s[0] = '\0';
    std::size_t pos = take_field(c, 0, c.t, 0);
    pos = take_field(c, pos, c.u, 1);
    pos = take_field(c, pos, c.v, 2);
    take_field(c, pos, c.lc, 3);
    return 1;
}

} // namespace lex
