// dict/report/: the statistics report and the listings.
// Prints a two-letter stream cell by cell, and the number of entries in each cell.
#include "dict/report/listing.h"

#include <algorithm>
#include <cstdio>

namespace lex {

// Walks the table row by row and, from each cell's offset, the stream's entries up to the end mark
// or the end of the stream. A key is put together from the cell's letters and the tail in the
// stream. The second overload runs the same walk over a compile's own table and stream.
void print_wubi_entries(const Records& r, std::span<const std::uint16_t> tree,
                        std::span<const std::uint8_t> stream) {
    // Offsets in the stream are 16-bit.
    stream = stream.first(std::min<std::size_t>(stream.size(), 0xFFFF));
    for (int row = 0; row < kWubiRows; row++) {
        for (int column = 0; column < kWubiCols; column++) {
            const std::size_t cell = std::size_t{kWubiCols} * row + column;
            // Offset 0 means an empty cell, and so does a cell beyond a short table.
            std::uint16_t p = cell < tree.size() ? tree[cell] : 0;
            int count = 0;
            while (p != 0 && p < stream.size() && stream[p] != kWubiEnd) {
                std::putc('a' + row, r.out);
                // Column 0 has no second letter; row 0, column 2 gives "ab".
                if (column != 0)
                    std::putc(0x60 + column, r.out);
                if (stream[p] == kWubiNoTail)
                    p++;
                else
                    p = print_lval(r, stream, p);
                int choice = -1;
                // The choice byte lies before the value but prints after it, so it is kept until
                // then.
                if (r.last_choice && p < stream.size())
                    choice = stream[p++];
                std::fputs("\t = ", r.out);
                p = print_rval(r, stream, p);
                if (choice >= 0)
                    std::fprintf(r.out, "\t[%d]", choice + 1);
                std::putc('\n', r.out);
                count++;
            }
            std::fprintf(r.err, "%02d,", count);
        }
        std::putc('\n', r.err);
    }
}

void print_wubi_entries(const Compiler& c) {
    print_wubi_entries(records_of(c),
                       std::span(&c.wubi_tree[0][0], std::size_t{kWubiRows} * kWubiCols),
                       c.wubi_entr.first(c.WBP));
}

} // namespace lex
