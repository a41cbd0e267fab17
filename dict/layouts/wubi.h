// dict/layouts/: the file writers and their sinks.
// The two-letter indexed layout: a table of cells by first and second letter of the key,
// and a stream in which each entry keeps only the part of its key its cell does not imply.
#pragma once

#include "dict/compiler.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace lex {

// The bytes the key tail of a key of `key_len` characters takes in the stream: the key from
// its third character on, or the one byte `kWubiNoTail` when its cell implies it all.
constexpr std::size_t wubi_tail_size(std::size_t key_len) {
    return key_len <= 2 ? 1 : key_len - 2;
}

// The bytes an entry takes in the stream: its key tail, the last-choice byte where the
// entries carry one, and its value of `value_len` bytes (a reference record goes in as the
// value it refers to).
constexpr std::size_t wubi_entry_size(std::size_t key_len, std::size_t value_len,
                                      bool last_choice) {
    return wubi_tail_size(key_len) + (last_choice ? 1 : 0) + value_len;
}

// Checks that every entry fits the layout (one line on `out` for each that does not),
// then builds the stream `wubi_entr`, `WBP` and every cell of `wubi_tree` in one pass over
// the sorted index. Returns 1, or 0 after its error line when the layout cannot hold the
// dictionary or there is no memory for the stream; nothing is written then.
int process_wubi(Compiler& c);

// Appends the key tail of the entry whose key has the last letter its cell implies at
// offset `p` of `BUF`, and returns the offset after the key.
std::uint16_t wubi_copy_lval(Compiler& c, std::uint16_t p);

// Appends the value (and the last-choice byte before it, where the entries carry one)
// that begins at offset `p` of `BUF`; a reference record goes in as the value it
// refers to.
void wubi_copy_rval(Compiler& c, std::uint16_t p);

// Appends `bytes` to the stream, or, when they would pass its end, appends nothing and
// sets `wubi_full`.
void wubi_put(Compiler& c, std::span<const std::uint8_t> bytes);

// Writes the file to `c.sink`: headers, the table, the stream. Returns 1, or 0 after its
// message.
int output_wubi(Compiler& c);

} // namespace lex
