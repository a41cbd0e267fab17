// Prints entry records of the store, one line each.
#include "listing.h"
#include "state.h"

#include <cstdio>

namespace lex {

int print_entry(std::uint16_t p) {
    std::span<const std::uint8_t> data = G.BUF.first(G.ETI);
    p = print_lval(data, p);
    if (G.options & kEightBitKeys) {
        // An eight-bit key of letters prints through its 0xFF end; one with high bytes
        // stops early, so go on to the end mark before the value.
        while (p > 0 && p < data.size() && data[p - 1] != 0xFF)
            std::putc(data[p++] & 0x7F, G.out);
    }
    int choice = -1;
    if (has_last_choice() && p < data.size())
        choice = data[p++];
    std::fputs("\t = ", G.out);
    print_rval(data, p);
    if (choice >= 0)
        std::fprintf(G.out, "\t[%d]", choice + 1);
    std::putc('\n', G.out);
    return 1;
}

void print_entries() {
    for (std::uint16_t i = 0; i < G.EPI; i++)
        print_entry(G.EP[i]);
}

} // namespace lex
