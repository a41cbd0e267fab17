// dict/report/: the statistics report and the listings.
// Prints entry records, one line each: of a compile's store or of any dictionary's records.
#include "dict/report/listing.h"

#include <cstdio>

namespace lex {

Records records_of(const Compiler& c) {
    return Records{c.options, has_last_choice(c), c.BUF.first(c.ETI), c.EP.first(c.EPI), c.out,
                   c.err};
}

std::uint16_t print_entry_key(const Records& r, std::uint16_t p) {
    const std::span<const std::uint8_t> data = r.data;
    p = print_lval(r, data, p);
    if (r.options & kEightBitKeys) {
        // An eight-bit key of letters prints through its 0xFF end; one with high bytes
        // stops early, so go on to the end mark before the value.
        while (p > 0 && p < data.size() && data[p - 1] != 0xFF)
            std::putc(data[p++] & 0x7F, r.out);
    }
    return p;
}

int print_entry(const Records& r, std::uint16_t p) {
    const std::span<const std::uint8_t> data = r.data;
    p = print_entry_key(r, p);
    int choice = -1;
    if (r.last_choice && p < data.size())
        choice = data[p++];
    std::fputs("\t = ", r.out);
    print_rval(r, data, p);
    if (choice >= 0)
        std::fprintf(r.out, "\t[%d]", choice + 1);
    std::putc('\n', r.out);
    return 1;
}

void print_entries(const Records& r) {
    for (std::uint16_t p : r.index)
        print_entry(r, p);
}

} // namespace lex
