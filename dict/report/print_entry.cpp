// dict/report/: the statistics report and the listings.
// Prints entry records of the store, one line each.
#include "dict/report/listing.h"

#include <cstdio>

namespace lex {

std::uint16_t print_entry_key(const Compiler& c, std::uint16_t p) {
    std::span<const std::uint8_t> data = c.BUF.first(c.ETI);
    p = print_lval(c, data, p);
    if (c.options & kEightBitKeys) {
        // An eight-bit key of letters prints through its 0xFF end; one with high bytes
        // stops early, so go on to the end mark before the value.
        while (p > 0 && p < data.size() && data[p - 1] != 0xFF)
            std::putc(data[p++] & 0x7F, c.out);
    }
    return p;
}

int print_entry(const Compiler& c, std::uint16_t p) {
    std::span<const std::uint8_t> data = c.BUF.first(c.ETI);
    p = print_entry_key(c, p);
    int choice = -1;
    if (has_last_choice(c) && p < data.size())
        choice = data[p++];
    std::fputs("\t = ", c.out);
    print_rval(c, data, p);
    if (choice >= 0)
        std::fprintf(c.out, "\t[%d]", choice + 1);
    std::putc('\n', c.out);
    return 1;
}

void print_entries(const Compiler& c) {
    for (std::uint16_t i = 0; i < c.EPI; i++)
        print_entry(c, c.EP[i]);
}

} // namespace lex
