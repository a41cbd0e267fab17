// dict/report/: the statistics report and the listings.
// Readable listings of keys, values and whole entries of a compiled dictionary. Every
// routine stays inside `data`: a damaged dictionary prints short, never out of bounds.
#pragma once

#include "dict/compiler.h"

#include <cstdint>
#include <span>

namespace lex {

// Prints the key (or key tail) at offset `p` of `data`, each byte with bit 7 cleared, up
// to and including the first byte with bit 7 set. Returns the offset after it.
std::uint16_t print_lval(const Compiler& c, std::span<const std::uint8_t> data, std::uint16_t p);

// Prints the value at offset `p` of `data` in the form `options` and its first byte tell,
// and returns the offset after it. Reference records and LB_List values print nothing.
std::uint16_t print_rval(const Compiler& c, std::span<const std::uint8_t> data, std::uint16_t p);

// Prints the key of the entry record at offset `p` of `BUF` as `print_entry` does (an
// eight-bit key through its 0xFF end) and returns the offset after it.
std::uint16_t print_entry_key(const Compiler& c, std::uint16_t p);

// Prints the entry record at offset `p` of `BUF` as one line: key, "\t = ", value; when
// the records carry a last-choice byte, it follows as "\t[n]", n counted from 1.
int print_entry(const Compiler& c, std::uint16_t p);

// Prints every entry in the order of `EP`.
void print_entries(const Compiler& c);

// Prints the two-letter stream `stream` through its table of cells `tree` (26 rows of 27
// cells), cell by cell: each entry as one line of its cell's letters, its key tail, "\t = "
// and its value (and "\t[n]" as `print_entry` does). The number of entries of each cell
// goes to `err` as "%02d,", one line per row.
void print_wubi_entries(const Compiler& c, std::span<const std::uint16_t> tree,
                        std::span<const std::uint8_t> stream);

// The same for the stream and table that `process_wubi` built.
void print_wubi_entries(const Compiler& c);

} // namespace lex
