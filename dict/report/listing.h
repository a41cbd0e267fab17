// dict/report/: the statistics report and the listings.
// Readable listings of keys, values and whole entries of a compiled dictionary. They read the
// dictionary's records where they lie, the store of a compile or a file read back, as a
// `Records`. Every routine stays inside its data: a damaged dictionary prints short, never out
// of bounds.
#pragma once

#include "dict/compiler.h"

#include <cstdint>
#include <cstdio>
#include <span>

namespace lex {

// A dictionary's records as the listings read them. The format number and whether every
// record carries a last-choice byte tell how keys and values are laid out.
struct Records {
    std::uint16_t options = 0;
    bool last_choice = false;
    std::span<const std::uint8_t> data;   // the data area: entry records back to back
    std::span<const std::uint16_t> index; // each entry's offset in `data`, in entry order
    std::FILE* out = stdout;              // the listing
    std::FILE* err = stderr;              // a two-letter listing's cell counts
};

// A compile's own records: `BUF` up to `ETI`, `EP` up to `EPI`, its `out` and `err`.
Records records_of(const Compiler& c);

// Prints the key (or key tail) at offset `p` of `data`, each byte with bit 7 cleared, up
// to and including the first byte with bit 7 set. Returns the offset after it.
std::uint16_t print_lval(const Records& r, std::span<const std::uint8_t> data, std::uint16_t p);

// Prints the value at offset `p` of `data` in the form `options` and its first byte tell,
// and returns the offset after it. Reference records and LB_List values print nothing.
std::uint16_t print_rval(const Records& r, std::span<const std::uint8_t> data, std::uint16_t p);

// Prints the key of the entry record at offset `p` of the data area as `print_entry` does
// (an eight-bit key through its 0xFF end) and returns the offset after it.
std::uint16_t print_entry_key(const Records& r, std::uint16_t p);

// Prints the entry record at offset `p` of the data area as one line: key, "\t = ", value;
// when the records carry a last-choice byte, it follows as "\t[n]", n counted from 1.
int print_entry(const Records& r, std::uint16_t p);

// Prints every entry in the order of the index.
void print_entries(const Records& r);

// Prints the two-letter stream `stream` through its table of cells `tree` (26 rows of 27
// cells), cell by cell: each entry as one line of its cell's letters, its key tail, "\t = "
// and its value (and "\t[n]" as `print_entry` does). The number of entries of each cell
// goes to `err` as "%02d,", one line per row.
void print_wubi_entries(const Records& r, std::span<const std::uint16_t> tree,
                        std::span<const std::uint8_t> stream);

// The same routines on the records of the compile `c`.
inline std::uint16_t print_lval(const Compiler& c, std::span<const std::uint8_t> data,
                                std::uint16_t p) {
    return print_lval(records_of(c), data, p);
}
inline std::uint16_t print_rval(const Compiler& c, std::span<const std::uint8_t> data,
                                std::uint16_t p) {
    return print_rval(records_of(c), data, p);
}
inline int print_entry(const Compiler& c, std::uint16_t p) {
    return print_entry(records_of(c), p);
}
inline void print_entries(const Compiler& c) {
    print_entries(records_of(c));
}
inline void print_wubi_entries(const Compiler& c, std::span<const std::uint16_t> tree,
                               std::span<const std::uint8_t> stream) {
    print_wubi_entries(records_of(c), tree, stream);
}

// The stream and table that `process_wubi` built.
void print_wubi_entries(const Compiler& c);

} // namespace lex
