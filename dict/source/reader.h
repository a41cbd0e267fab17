// dict/source/: the source reader.
// The source reader: lines, fields, the header section and the entry section.
#pragma once

#include "dict/compiler.h"

#include <cstdint>

namespace lex {

// Reads the next line of `c.fp` into `c.s`: at most 1023 characters, through its line
// feed; the rest of a longer line is left for the next read. A Ctrl-Z byte (1A) ends the
// source: the line before it is the last, and nothing after it is read. Returns 0 when
// nothing could be read (end of the source, or a read error, which sets `c.src_error`).
int read_line(Compiler& c);

// Splits `c.s` into the fields `c.t`, `c.u`, `c.v` and `c.lc`, and notes in
// `c.field_len` how long each field is in the line. May overwrite the first byte of
// `c.s`. Returns 1.
int split(Compiler& c);

// A decimal number as a header value or a last-choice field gives it: leading white
// space, an optional sign, the digits up to the first other character; 0 without digits.
// A longer number keeps its low 32 bits, so its low 8 and 16 bits are the number's own.
std::int32_t parse_number(const char* text);

// Applies the header line in `c.t` and `c.v`. Returns 0 (after its message) when the key
// field is no header keyword.
int header_field(Compiler& c);

// What `action_loop` tells the driver.
inline constexpr int kCompile = -1; // go on: sort, write, report

// Reads the header section, then the entry section, storing every entry. Returns
// `kCompile`, or the exit status when the run must end at once; a direct-translation run
// (`direct_transl` set) reads the rest as its table, writes it and returns its status.
int action_loop(Compiler& c);

} // namespace lex
