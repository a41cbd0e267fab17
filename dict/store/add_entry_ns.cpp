// dict/store/: the entry store and the entry order.
// Checks one entry record against the store's limits and appends it to `BUF`.
#include "dict/store/store.h"

#include <cstdio>
#include <cstring>

namespace lex {

namespace {

constexpr std::uint8_t kKeyEnd8 = 0xFF;

// A key its form can hold. The seven-bit form marks the last byte with bit 7, so it needs
// at least one byte and none with bit 7 set; the eight-bit form ends at 0xFF.
bool key_fits(const Compiler& c, const std::uint8_t* key, std::size_t len) {
    if (len > 0 && key[0] == '/')
        return false;
    if (c.options & kEightBitKeys)
        return std::memchr(key, kKeyEnd8, len) == nullptr;
    if (len == 0)
        return false;
    for (std::size_t i = 0; i < len; i++)
        if (key[i] >= 0x80)
            return false;
    return true;
}

} // namespace

int add_entry_ns(Compiler& c, std::uint16_t llen, const char* entry,
                 std::span<const std::uint8_t> list) {
    const std::uint8_t* key = reinterpret_cast<const std::uint8_t*>(entry);
    const std::size_t klen = std::strlen(entry);
    const bool eight_bit = (c.options & kEightBitKeys) != 0;

    if (!key_fits(c, key, klen))
        return fail(c, Fault::bad_entry, "ERROR: Bad entry (invalid char?): %s", entry);
    if (c.rval_fault == RvalFault::empty_list || (llen == 0 && c.rval_fault == RvalFault::none))
        return fail(c, Fault::empty_value, "ERROR: Empty rvalue for entry: %s", entry);
    if (c.rval_fault == RvalFault::too_long)
        return fail(c, Fault::value_too_long, "ERROR: Rvalue too long for its form at entry: %s",
                    entry);
    if (c.rval_fault == RvalFault::byte_80)
        return fail(c, Fault::value_byte_80,
                    "ERROR: Rvalue byte 80 not allowed in 7-bit form at entry: %s", entry);

    const std::size_t record = record_size(klen, llen, c.options, has_last_choice(c));
    if (c.ETI + record > kBufSize)
        return fail(c, Fault::store_full, "ERROR: Entry Buffer overflow at entry %s (%u)", entry,
                    static_cast<unsigned>(c.ETI));
    if (c.EPI + 1u > kMaxEntries)
        return fail(c, Fault::too_many_entries, "ERROR: Max Entry Exceeded at entry %s (%d)", entry,
                    static_cast<int>(c.EPI));

    c.lval_count += static_cast<std::int32_t>(klen);
    c.rval_lowbit += c.rl;
    c.rval_highbit += c.rh;
    c.rval_compr += c.rl + c.rh < c.rc ? c.rl + c.rh + 1 : c.rc;
    c.EP[c.EPI++] = c.ETI;

    std::uint8_t* p = c.BUF.data() + c.ETI;
    if (eight_bit) {
        std::memcpy(p, key, klen);
        p += klen;
        *p++ = kKeyEnd8;
    } else {
        for (std::size_t i = 0; i < klen; i++)
            *p++ = key[i] & 0x7F;
        p[-1] |= 0x80;
    }
    if (has_last_choice(c))
        *p++ = static_cast<std::uint8_t>(c.last_choice);
    c.last_entry_rval = static_cast<std::uint16_t>(p - c.BUF.data());
    std::memcpy(p, list.data(), llen);
    p += llen;
    c.ETI = static_cast<std::uint16_t>(p - c.BUF.data());
    return 1;
}

} // namespace lex
