// Prints a key as its characters.
#include "listing.h"
#include "state.h"

#include <cstdio>

namespace lex {

std::uint16_t print_lval(std::span<const std::uint8_t> data, std::uint16_t p) {
    while (p < data.size()) {
        std::uint8_t c = data[p++];
        std::putc(c & 0x7F, G.out);
        if (c & 0x80)
            break;
    }
    return p;
}

} // namespace lex
