// dict/values/: the value encoding.
// Value encoding: the value field of an entry line into the bytes the store keeps.
#pragma once

#include "dict/compiler.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace lex {

// What encoding one value field gives.
struct Rval {
    std::uint16_t wlen = 0; // the encoded bytes
    std::int16_t rh = 0;    // bytes of the value field at or above 0x80
    std::int16_t rl = 0;    // bytes below 0x80
    std::int16_t rc = 0;    // the size estimate that decides for the compressed form
    RvalFault fault = RvalFault::none;
};

// Encodes the value field `value` of an entry line whose operator is "*" (`list`) or another,
// in the form `options` selects, into `w`, which holds `kMaxEncoded` bytes; writes nothing
// else of `w`. The encoded bytes are `wlen`, the first of them (0 for a value without codes).
Rval encode_rval(std::span<const std::uint8_t> value, bool list, std::uint16_t options,
                 std::span<std::uint8_t> w);

// Encodes `c.v` (with `c.u` deciding the LB_List case and `c.options` the form) into
// `c.w`, followed by 0x00, and sets `c.wlen`, `c.rh`, `c.rl`, `c.rc` and `c.rval_fault`.
void process_rvalue(Compiler& c);

// The compressed form of `codes` (whole codes, two bytes each): 0xF9, the run and literal
// groups, 0xFF. Returns the number of bytes written to `out`, which must hold
// `compressed_size_limit(codes.size() / 2)` bytes.
std::size_t compress_codes(std::span<const std::uint8_t> codes, std::span<std::uint8_t> out);

// The most bytes the compressed form of `ncodes` codes can take.
constexpr std::size_t compressed_size_limit(std::size_t ncodes) {
    return 1 + (ncodes + 124) / 125 + 2 * ncodes + 1;
}

} // namespace lex
