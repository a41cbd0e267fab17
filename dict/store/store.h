// dict/store/: the entry store and the entry order.
// The entry store: entry records back to back in `BUF`, their offsets in `EP`, and the
// totals the report prints.
#pragma once

#include "dict/compiler.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace lex {

// A zero-filled block of `size` × `count` bytes from `c.allocate`; nullptr after
// "Insufficient Memory." when there is none, and the compile then ends with status 1.
void* my_calloc(Compiler& c, std::uint16_t size, std::uint16_t count);

// Allocates `BUF` and `EP` for the compile `c`, once; they go with it. False after
// "Insufficient Memory." when there is no memory for them.
bool alloc_store(Compiler& c);

// Stores every alternative of the key field `entry` with the value `list` (the encoded
// value, ended by its first 0x00). Returns 1 when all were stored, 0 as soon as one was
// refused (later ones are not attempted).
int add_entry(Compiler& c, const char* entry, std::span<const std::uint8_t> list);

// Stores one alternative: the first of a line (or every one, in the seven-bit value
// form) with the value, the others with a reference record to it. Updates `nwubi_f`.
int add_entry_al(Compiler& c, const char* entry, std::span<const std::uint8_t> list);

// The bytes an entry record takes in the store: the key's `key_len` characters (and its 0xFF
// end in the eight-bit form that `options` selects), the last-choice byte where the records
// carry one, and the `value_len` bytes of its value.
constexpr std::size_t record_size(std::size_t key_len, std::size_t value_len, std::uint16_t options,
                                  bool last_choice) {
    return key_len + ((options & kEightBitKeys) ? 1 : 0) + (last_choice ? 1 : 0) + value_len;
}

// Checks and appends one entry record with the `llen` value bytes of `list`. Returns 1
// when stored, 0 after its message when refused; a refusal changes nothing in the store.
int add_entry_ns(Compiler& c, std::uint16_t llen, const char* entry,
                 std::span<const std::uint8_t> list);

} // namespace lex
