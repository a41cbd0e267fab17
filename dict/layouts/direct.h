// dict/layouts/: the file writers and their sinks.
// The direct-translation table: for single characters, the text that replaces them.
#pragma once

#include "dict/compiler.h"

#include <string_view>

namespace lex {

// Reads the rest of the source, one record per line, into the table in `BUF` and writes
// it (`output_dtd`). Returns the exit status: 0 once the table is written; 1 when a line
// is refused, the source cannot be read or the file cannot be written.
int do_direct_translation(Compiler& c);

// Appends the record of the key field `t` and the value field `v`; nothing for an empty
// key field. Returns 1, or 0 after its message when the record cannot be stored.
int add_dtd_entry(Compiler& c, std::string_view t, std::string_view v);

// Writes the two headers (flag 80 marking the table) and the table to `c.sink`. Returns 1,
// or 0 after its message.
int output_dtd(Compiler& c);

} // namespace lex
