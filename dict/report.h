// The statistics report printed after a compile.
#pragma once

#include <cstdint>

namespace lex {

// Prints the report on `G.out`: the totals, the estimated size in each format 00 to 04,
// the format used, `file_size` as the size of `outfilename`, and a warning when the
// format used does not suit the data.
void print_report(std::int32_t file_size);

} // namespace lex
