// The compiler's stages as values, for the programs that use them without compiling a source:
// lexdump, which reads dictionaries back and writes their sources, and lexport, which fits
// the entries of a table into a format. Each takes plain values and gives plain values, the
// compiler's own answer; none needs a compile's record.
//   encode_value     one value for a format: the bytes the store keeps, or why it refuses it
//   entry_size       the bytes an entry takes in the data area and in the two-letter stream
//   entry_order      a dictionary's index in the order the compiler gives it
//   dictfile_header  the file header the compiler writes in every file (dict/file_layout.h)
// The listings (dict/report/listing.h) print any dictionary's records, given as `Records`.
#pragma once

#include "dict/compiler.h"
#include "dict/file_layout.h"
#include "dict/report/listing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lex {

// Why the store refuses a value, whatever its key.
enum class ValueFault : std::uint8_t {
    none,
    empty,    // no code to store ("Empty rvalue"): an empty field, or a lone byte
    too_long, // more codes than the form's count byte holds
    byte_80,  // the seven-bit form would turn a byte 0x80 into the end mark 0x00
};

struct EncodedValue {
    ValueFault fault = ValueFault::none;
    std::uint16_t size = 0; // the bytes the store keeps, when it keeps them
    std::int16_t high = 0;  // bytes of the value field at or above 0x80
    std::int16_t low = 0;   // bytes below 0x80
    std::array<std::uint8_t, kMaxEncoded> bytes;
    std::span<const std::uint8_t> stored() const { return std::span(bytes).first(size); }
};

// The value field `field` of an entry line with the operator "*" (`list`) or another, encoded
// in the form format `format` selects, as the compiler stores it.
EncodedValue encode_value(std::string_view field, bool list, std::uint16_t format);

struct EntrySize {
    std::size_t record = 0;    // in the data area (the store)
    std::size_t in_stream = 0; // in the two-letter stream, without its cell's end byte
};

// What an entry of a key of `key_len` characters and a value of `value_size` bytes (as
// `encode_value` gives them) takes in format `format`, its records carrying a last-choice
// byte or not.
EntrySize entry_size(std::size_t key_len, std::size_t value_size, std::uint16_t format,
                     bool last_choice);

// `index`, offsets of entry records in the data area `data` of format `format`, in entry
// order, as the compiler orders a dictionary's index. Every key must end inside `data`.
std::vector<std::uint16_t> entry_order(std::span<const std::uint16_t> index,
                                       std::span<const std::uint8_t> data, std::uint16_t format);

} // namespace lex
