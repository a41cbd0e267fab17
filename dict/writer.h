// The dictionary file: both headers, then the layout that `options` selects.
#pragma once

#include <cstdio>

namespace lex {

// Fills `fileheader` and the computed fields of `header` from `EPI` and `ETI`.
void fill_headers();

// What `output_binary` tells the driver.
inline constexpr int kWritten = 1;    // the file is written
inline constexpr int kNotWritten = 0; // not (fully) written; the report still follows
inline constexpr int kRefused = -1;   // the format cannot be written: end with status 1

// Writes the dictionary under `outfilename` in the layout that `options` bit 0 selects.
int output_binary();

// Opens `outfilename` for writing; nullptr after its message when it cannot be opened.
std::FILE* open_output();

// Closes the output file; gives 1 when that and the writes before it (`written`) went well, or
// 0 after its message.
int close_output(std::FILE* f, bool written);

// Writes the plain layout: headers, index, data area. Returns 1, or 0 after its message.
int output_plain();

} // namespace lex
