// dict/values/: the value encoding.
// Chooses the form of the current entry's value, encodes it into `w` and measures it.
#include "dict/compiler.h"
#include "dict/values/encode.h"

#include <cstdio>
#include <cstring>

namespace lex {

namespace {

constexpr std::uint8_t kListStart = 0xFB;
// A plain count must stay below 0xF8 so that a reader tells it from the other forms'
// first bytes; the LB_List count is a byte of its own.
constexpr std::size_t kMaxPlainCodes = 0xF7;
constexpr std::size_t kMaxListCodes = 0xFF;

// Estimate groups: a code joins the group while the code before it has the first byte
// of the code that opened the group.
std::int16_t estimate(const std::uint8_t* v, std::size_t ncodes) {
    if (ncodes == 0)
        return 2;
    int groups = 1;
    std::uint8_t opener = v[0];
    for (std::size_t i = 1; i < ncodes; i++) {
        if (v[2 * (i - 1)] != opener) {
            groups++;
            opener = v[2 * i];
        }
    }
    return static_cast<std::int16_t>(2 + 3 * groups);
}

void build_counted(Compiler& c, std::size_t at, const std::uint8_t* v, std::size_t ncodes) {
    c.w[at] = static_cast<std::uint8_t>(ncodes);
    std::memcpy(c.w + at + 1, v, 2 * ncodes);
    c.wlen = static_cast<std::uint16_t>(at + 1 + 2 * ncodes);
}

// A byte 0x80 before the last one would become 0x00, which ends the stored value.
void build_seven_bit(Compiler& c, const std::uint8_t* v, std::size_t len) {
    for (std::size_t i = 0; i < len; i++) {
        if (v[i] == 0x80 && i + 1 < len)
            c.rval_fault = RvalFault::byte_80;
        c.w[i] = v[i] & 0x7F;
    }
    if (len > 0)
        c.w[len - 1] |= 0x80;
    c.wlen = static_cast<std::uint16_t>(len);
}

} // namespace

void process_rvalue(Compiler& c) {
    const std::uint8_t* v = reinterpret_cast<const std::uint8_t*>(c.v);
    const std::size_t len = std::strlen(c.v);
    const std::size_t ncodes = len / 2;

    std::int16_t high = 0;
    for (std::size_t i = 0; i < len; i++)
        high += v[i] >= 0x80;
    c.rh = high;
    c.rl = static_cast<std::int16_t>(len - high);
    std::memset(c.w, 0, sizeof c.w);
    c.wlen = 0;
    c.rval_fault = RvalFault::none;
    c.rc = estimate(v, ncodes);

    if (std::strcmp(c.u, "*") == 0) {
        std::fputs("LB_List encountered.\n", c.err);
        if (ncodes == 0)
            c.rval_fault = RvalFault::empty_list;
        else if (ncodes > kMaxListCodes)
            c.rval_fault = RvalFault::too_long;
        else
            build_counted(c, 1, v, ncodes);
        c.w[0] = kListStart;
        if (c.wlen == 0)
            c.wlen = 1;
    } else if (c.options & kSevenBitValues) {
        build_seven_bit(c, v, len);
    } else if ((c.options & kCompressedValues) && c.rl + c.rh >= c.rc) {
        c.wlen = static_cast<std::uint16_t>(
            compress_codes(std::span(v, 2 * ncodes), std::span(c.w, kMaxEncoded)));
    } else if (ncodes > kMaxPlainCodes) {
        c.rval_fault = RvalFault::too_long;
    } else if (ncodes > 0) {
        build_counted(c, 0, v, ncodes);
    }
}

} // namespace lex
