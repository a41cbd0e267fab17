// dict/report/: the statistics report and the listings.
// Prints a two-letter stream cell by cell, and the number of entries in each cell.
#include "dict/report/listing.h"

#include <algorithm>
#include <cstdio>

namespace lex {

void print_wubi_entries(const Compiler& c, std::span<const std::uint16_t> tree,
                        std::span<const std::uint8_t> stream) {
    // Offsets in the stream are 16-bit.
    stream = stream.first(std::min<std::size_t>(stream.size(), 0xFFFF));
    for (int row = 0; row < kWubiRows; row++) {
        for (int column = 0; column < kWubiCols; column++) {
            const std::size_t cell = std::size_t{kWubiCols} * row + column;
            std::uint16_t p = cell < tree.size() ? tree[cell] : 0;
            int count = 0;
            while (p != 0 && p < stream.size() && stream[p] != kWubiEnd) {
                std::putc('a' + row, c.out);
                if (column != 0)
                    std::putc(0x60 + column, c.out);
                if (stream[p] == kWubiNoTail)
                    p++;
                else
                    p = print_lval(c, stream, p);
                int choice = -1;
                if (has_last_choice(c) && p < stream.size())
                    choice = stream[p++];
                std::fputs("\t = ", c.out);
                p = print_rval(c, stream, p);
                if (choice >= 0)
                    std::fprintf(c.out, "\t[%d]", choice + 1);
                std::putc('\n', c.out);
                count++;
            }
            std::fprintf(c.err, "%02d,", count);
        }
        std::putc('\n', c.err);
    }
}

void print_wubi_entries(const Compiler& c) {
    print_wubi_entries(c, std::span(&c.wubi_tree[0][0], std::size_t{kWubiRows} * kWubiCols),
                       c.wubi_entr.first(c.WBP));
}

} // namespace lex
