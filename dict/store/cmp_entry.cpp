// dict/store/: the entry store and the entry order.
// Comparisons of the entry order, on the keys where they lie in the data area.
#include "dict/store/order.h"

namespace lex {

int cmp_key1(const std::uint8_t* data, std::uint16_t a, std::uint16_t b) {
    const std::uint8_t* x = data + a;
    const std::uint8_t* y = data + b;
    while (*x == *y && (*x & 0x80) == 0) {
        x++;
        y++;
    }
    if (*x == *y)
        return 0;
    if ((*x & 0x7F) != (*y & 0x7F))
        return (*x & 0x7F) > (*y & 0x7F) ? 1 : -1;
    // Only bit 7 differs: the key whose last byte this is is a prefix of the other.
    return (*x & 0x80) ? -1 : 1;
}

int cmp_key8(const std::uint8_t* data, std::uint16_t a, std::uint16_t b) {
    const std::uint8_t* x = data + a;
    const std::uint8_t* y = data + b;
    while (*x == *y && *x != 0xFF) {
        x++;
        y++;
    }
    if (*x == *y)
        return 0;
    if (*x == 0xFF)
        return -1;
    if (*y == 0xFF)
        return 1;
    return *x > *y ? 1 : -1;
}

int cmp_entry(const std::uint8_t* data, std::uint16_t options, std::uint16_t a, std::uint16_t b) {
    int r = (options & kEightBitKeys) ? cmp_key8(data, a, b) : cmp_key1(data, a, b);
    if (r != 0)
        return r;
    return a < b ? -1 : 1;
}

int cmp_entry_key1(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b) {
    return cmp_key1(c.BUF.data(), *a, *b);
}

int cmp_entry_key8(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b) {
    return cmp_key8(c.BUF.data(), *a, *b);
}

int cmp_entry(const Compiler& c, const std::uint16_t* a, const std::uint16_t* b) {
    return cmp_entry(c.BUF.data(), c.options, *a, *b);
}

} // namespace lex
