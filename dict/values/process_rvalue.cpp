// dict/values/: the value encoding.
// Chooses the form of a value, encodes it and measures it: `encode_rval` over plain bytes,
// and `process_rvalue`, which runs it on the current entry line of a compile.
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

void build_counted(Rval& r, std::span<std::uint8_t> w, std::size_t at, const std::uint8_t* v,
                   std::size_t ncodes) {
    w[at] = static_cast<std::uint8_t>(ncodes);
    std::memcpy(w.data() + at + 1, v, 2 * ncodes);
    r.wlen = static_cast<std::uint16_t>(at + 1 + 2 * ncodes);
}

// A byte 0x80 before the last one would become 0x00, which ends the stored value.
void build_seven_bit(Rval& r, std::span<std::uint8_t> w, const std::uint8_t* v, std::size_t len) {
    for (std::size_t i = 0; i < len; i++) {
        if (v[i] == 0x80 && i + 1 < len)
            r.fault = RvalFault::byte_80;
        w[i] = v[i] & 0x7F;
    }
    if (len > 0)
        w[len - 1] |= 0x80;
    r.wlen = static_cast<std::uint16_t>(len);
}

} // namespace

Rval encode_rval(std::span<const std::uint8_t> value, bool list, std::uint16_t options,
                 std::span<std::uint8_t> w) {
    const std::uint8_t* v = value.data();
    const std::size_t len = value.size();
    const std::size_t ncodes = len / 2;

    Rval r;
    std::int16_t high = 0;
    for (std::size_t i = 0; i < len; i++)
        high += v[i] >= 0x80;
    r.rh = high;
    r.rl = static_cast<std::int16_t>(len - high);
    r.rc = estimate(v, ncodes);

    if (list) {
        if (ncodes == 0)
            r.fault = RvalFault::empty_list;
        else if (ncodes > kMaxListCodes)
            r.fault = RvalFault::too_long;
        else
            build_counted(r, w, 1, v, ncodes);
        w[0] = kListStart;
        if (r.wlen == 0)
            r.wlen = 1;
    } else if (options & kSevenBitValues) {
        build_seven_bit(r, w, v, len);
    } else if ((options & kCompressedValues) && r.rl + r.rh >= r.rc) {
        r.wlen = static_cast<std::uint16_t>(compress_codes(value.first(2 * ncodes), w));
    } else if (ncodes > kMaxPlainCodes) {
        r.fault = RvalFault::too_long;
    } else if (ncodes > 0) {
        build_counted(r, w, 0, v, ncodes);
    }
    return r;
}

void process_rvalue(Compiler& c) {
    const std::span<const std::uint8_t> v(reinterpret_cast<const std::uint8_t*>(c.v),
                                          std::strlen(c.v));
    std::memset(c.w, 0, sizeof c.w);
    const bool list = std::strcmp(c.u, "*") == 0;
    if (list)
        std::fputs("LB_List encountered.\n", c.err);
    const Rval r = encode_rval(v, list, c.options, std::span(c.w, kMaxEncoded));
    c.wlen = r.wlen;
    c.rh = r.rh;
    c.rl = r.rl;
    c.rc = r.rc;
    c.rval_fault = r.fault;
}

} // namespace lex
