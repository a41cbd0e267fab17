// dict/store/: the entry store and the entry order.
// The entry order: keys character by character, a proper prefix before its extensions,
// equal keys by their offset in `BUF` (that is, in source order).
#pragma once

#include "dict/compiler.h"

#include <cstdint>
#include <span>

namespace lex {

// Puts the first `EPI` slots of `EP` into entry order; only the slots move.
void sort_entries(Compiler& c);

// Puts `slots`, offsets of entry records in `data`, into entry order for the key form that
// `options` selects, as `sort_entries` orders a compile's index. Every key must end inside
// `data`.
void sort_slots(std::span<std::uint16_t> slots, std::span<const std::uint8_t> data,
                std::uint16_t options);

// Negative when the entry of slot `a` comes first, positive otherwise; never 0 for two
// different slots.
int cmp_entry(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b);

// By the keys alone, -1, 0 or +1: seven-bit keys (bit 7 marks the last byte), and
// eight-bit keys (ended by 0xFF).
int cmp_entry_key1(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b);
int cmp_entry_key8(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b);

// The same comparisons of the records at offsets `a` and `b` of `data`.
int cmp_entry(const std::uint8_t* data, std::uint16_t options, std::uint16_t a, std::uint16_t b);
int cmp_key1(const std::uint8_t* data, std::uint16_t a, std::uint16_t b);
int cmp_key8(const std::uint8_t* data, std::uint16_t a, std::uint16_t b);

} // namespace lex
