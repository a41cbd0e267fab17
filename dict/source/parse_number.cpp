// dict/source/: the source reader.
// Decimal numbers of header values and last-choice fields.
#include "dict/source/reader.h"

namespace lex {

std::int32_t parse_number(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    // Unsigned arithmetic wraps where a signed sum would overflow; the bits the
    // settings keep come out the same.
    std::uint32_t n = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        n = n * 10 + (*p - '0');
    if (negative)
        n = 0u - n;
    return static_cast<std::int32_t>(n);
}

} // namespace lex
