// dict/report/: the statistics report and the listings.
// Prints a value as its codes, whatever form it was stored in.
#include "dict/report/listing.h"

#include <algorithm>
#include <cstdio>

namespace lex {

namespace {

// Copies up to `n` bytes from offset `p`, stopping at the end of `data`.
std::size_t put_bytes(const Records& r, std::span<const std::uint8_t> data, std::size_t p,
                      std::size_t n) {
    n = std::min(n, data.size() - std::min(p, data.size()));
    std::fwrite(data.data() + p, 1, n, r.out);
    return p + n;
}

std::size_t print_compressed(const Records& r, std::span<const std::uint8_t> data, std::size_t p) {
    while (p < data.size()) {
        std::uint8_t group = data[p++];
        if (group == 0xFF)
            break;
        if (group & 0x80) {
            if (p + 2 > data.size())
                return data.size();
            std::uint8_t h = data[p];
            std::uint8_t l = data[p + 1];
            p += 2;
            // A run: the second byte counts up by one per code.
            for (int i = 0; i < (group & 0x7F); i++) {
                std::putc(h, r.out);
                std::putc(static_cast<std::uint8_t>(l + i), r.out);
            }
        } else {
            p = put_bytes(r, data, p, 2 * std::size_t{group});
        }
    }
    return p;
}

} // namespace

std::uint16_t print_rval(const Records& r, std::span<const std::uint8_t> data, std::uint16_t p) {
    if (r.options & kSevenBitValues) {
        while (p < data.size()) {
            std::uint8_t b = data[p++];
            std::putc(b | 0x80, r.out);
            if (b & 0x80)
                break;
        }
        return p;
    }
    if (p >= data.size())
        return p;
    std::uint8_t n = data[p++];
    if (n <= 0xF7)
        return static_cast<std::uint16_t>(put_bytes(r, data, p, 2 * std::size_t{n}));
    if (n == 0xF9)
        return static_cast<std::uint16_t>(print_compressed(r, data, p));
    return p;
}

} // namespace lex
