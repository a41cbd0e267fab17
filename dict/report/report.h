// dict/report/: the statistics report and the listings.
// The statistics report printed after a compile, and the totals and size estimates it
// gives, for any program that needs the compiler's own figures.
#pragma once

#include "dict/compiler.h"

#include <cstdint>

namespace lex {

// What the store counted over every entry it stored, and the format used.
struct Totals {
    std::uint16_t entries = 0;
    std::int32_t lval_count = 0;   // key characters
    std::int32_t rval_lowbit = 0;  // value bytes below 0x80
    std::int32_t rval_highbit = 0; // value bytes 0x80 and above
    std::int32_t rval_compr = 0; // value sizes in the compressed format, one byte per entry on top
    std::int16_t nwubi_f = 0;    // a key unfit for the two-letter layout was stored
    std::uint16_t options = 0;   // the format number
};

Totals totals_of(const Compiler& c);

// The size the report estimates for the index and data area in `format` (0 to 4).
std::int32_t estimated_size(const Totals& t, int format);

// Whether a file in `format` cannot hold the data: the report's N/A and its warning. Only
// the formats 00 to 04 have a verdict; for any other this is false.
bool format_unusable(const Totals& t, int format);

// Prints the report on `c.out`: the totals, the estimated size in each format 00 to 04,
// the format used, `file_size` as the size of `outfilename`, and a warning when the
// format used does not suit the data.
void print_report(const Compiler& c, std::int32_t file_size);

} // namespace lex
