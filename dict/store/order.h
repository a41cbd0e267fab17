// dict/store/: the entry store and the entry order.
// The entry order: keys character by character, a proper prefix before its extensions,
// equal keys by their offset in `BUF` (that is, in source order).
#pragma once

#include "dict/compiler.h"

#include <cstdint>

namespace lex {

// Puts the first `EPI` slots of `EP` into entry order; only the slots move.
void sort_entries(Compiler& c);

// Negative when the entry of slot `a` comes first, positive otherwise; never 0 for two
// different slots.
int cmp_entry(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b);

// By the keys alone, -1, 0 or +1: seven-bit keys (bit 7 marks the last byte), and
// eight-bit keys (ended by 0xFF).
int cmp_entry_key1(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b);
int cmp_entry_key8(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b);

} // namespace lex
