// dict/report/: the statistics report and the listings.
// Prints a key as its characters.
#include "dict/report/listing.h"

#include <cstdio>

namespace lex {

std::uint16_t print_lval(const Records& r, std::span<const std::uint8_t> data, std::uint16_t p) {
    while (p < data.size()) {
        std::uint8_t b = data[p++];
        std::putc(b & 0x7F, r.out);
        if (b & 0x80)
            break;
    }
    return p;
}

} // namespace lex
