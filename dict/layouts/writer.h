// dict/layouts/: the file writers and their sinks.
// The dictionary file: both headers, then the layout that `options` selects, written to the
// compile's sink.
#pragma once

#include "dict/compiler.h"

#include <cstdint>
#include <span>

namespace lex {

// Fills `fileheader` and the computed fields of `header` from `EPI` and `ETI`.
void fill_headers(Compiler& c);

// What `output_binary` tells the driver.
inline constexpr int kWritten = 1;    // the file is written
inline constexpr int kNotWritten = 0; // not (fully) written; the report still follows
inline constexpr int kRefused = -1;   // the format cannot be written: end with status 1

// Writes the dictionary to `c.sink` in the layout that `options` bit 0 selects.
int output_binary(Compiler& c);

// Opens the sink; false after its message when the output cannot be created.
bool open_output(Compiler& c);

// Appends `bytes` to the sink: false when they could not all be written.
bool write_output(Compiler& c, std::span<const std::uint8_t> bytes);

// The bytes of a record as it lies in memory (the headers, the index, the cells: all
// little-endian, as the file holds them, on this little-endian host).
template <typename T> std::span<const std::uint8_t> bytes_of(const T& record) {
    return std::span(reinterpret_cast<const std::uint8_t*>(&record), sizeof record);
}

// Commits the sink when that and the writes before it (`written`) went well and gives 1;
// otherwise discards it and gives 0 after its message.
int close_output(Compiler& c, bool written);

// Writes the plain layout: headers, index, data area. Returns 1, or 0 after its message.
int output_plain(Compiler& c);

} // namespace lex
