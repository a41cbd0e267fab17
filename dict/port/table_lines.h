// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// What the three table readers share: the lines of a table and what each reader does with
// one, the UTF-8 check, and splitting a line at its blanks.
#pragma once

#include "dict/port/table.h"

#include <string_view>
#include <vector>

namespace lexport {

// Whether `s` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s);

// The number of characters of well-formed UTF-8 text.
std::size_t utf8_length(std::string_view s);

// `s` without blanks (spaces and tabs) at either end.
std::string_view trimmed(std::string_view s);

// The first fields of `s` between runs of blanks. Every line of a table has one or two, so
// a line is never split past its third field, however many it has: a count of 3 means three
// or more.
struct Fields {
    static constexpr std::size_t kMost = 3;
    std::string_view field[kMost];
    std::size_t count = 0;
};
Fields blank_fields(std::string_view s);

// One reader: it is handed every line that is UTF-8, then the number of the last line.
class TableReader {
  public:
    virtual ~TableReader() = default;
    virtual void line(std::string_view line, std::uint32_t number, Table& t) = 0;
    virtual void end(std::uint32_t last, Table& t) = 0;
};

// Hands the lines of `text` to `reader`: a UTF-8 byte-order mark at the start skipped, each
// line without its line end (LF or CR LF); a line that is not UTF-8 is a bad line.
void read_lines(std::string_view text, TableReader& reader, Table& t);

// Counts line `line` as one that could not be read, and keeps `what` while few are kept.
void bad_line(Table& t, std::uint32_t line, std::string_view what);

} // namespace lexport
