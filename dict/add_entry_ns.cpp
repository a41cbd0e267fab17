// Checks one entry record against the store's limits and appends it to `BUF`.
#include "state.h"
#include "store.h"

#include <cstdio>
#include <cstring>

namespace lex {

namespace {

constexpr std::uint8_t kKeyEnd8 = 0xFF;

// A key its form can hold. The seven-bit form marks the last byte with bit 7, so it needs
// at least one byte and none with bit 7 set; the eight-bit form ends at 0xFF.
bool key_fits(const std::uint8_t* key, std::size_t len) {
    // A leading slash is refused in both key forms, before the form is looked at.
    if (len > 0 && key[0] == '/')
        return false;
    // An empty key passes here, since its 0xFF terminator alone still marks where it ends.
    if (G.options & kEightBitKeys)
        return std::memchr(key, kKeyEnd8, len) == nullptr;
    if (len == 0)
        return false;
    for (std::size_t i = 0; i < len; i++)
        if (key[i] >= 0x80)
            return false;
    return true;
}

// Always returns 0, so a check can print its message and reject the entry in one statement.
int refuse(const char* format, const char* entry) {
    std::fprintf(G.err, format, entry);
    return 0;
}

} // namespace

// Every check comes before the first change to G, so a refused entry leaves the buffer, the index
// and the totals as they were. The caller must supply at least llen bytes in list. Returns 1 once
// the entry is stored.
int add_entry_ns(std::uint16_t llen, const char* entry, std::span<const std::uint8_t> list) {
    const std::uint8_t* key = reinterpret_cast<const std::uint8_t*>(entry);
    const std::size_t klen = std::strlen(entry);
    const bool eight_bit = (G.options & kEightBitKeys) != 0;

    if (!key_fits(key, klen))
        return refuse("ERROR: Bad entry (invalid char?): %s\n", entry);
    // A zero llen counts as empty only when no other fault is set; otherwise the more exact
    // messages below would never be reached.
    if (G.rval_fault == RvalFault::empty_list || (llen == 0 && G.rval_fault == RvalFault::none))
        return refuse("ERROR: Empty rvalue for entry: %s\n", entry);
    if (G.rval_fault == RvalFault::too_long)
        return refuse("ERROR: Rvalue too long for its form at entry: %s\n", entry);
    if (G.rval_fault == RvalFault::byte_80)
        return refuse("ERROR: Rvalue byte 80 not allowed in 7-bit form at entry: %s\n", entry);

    // Key "ab" with a last choice and 3 rvalue bytes needs 2+1+1+3 = 7 bytes in the eight-bit
    // form, but 6 in the seven-bit form, which has no terminator byte.
    const std::size_t record = klen + eight_bit + has_last_choice() + llen;
    if (G.ETI + record > kBufSize) {
        std::fprintf(G.err, "ERROR: Entry Buffer overflow at entry %s (%u)\n", entry,
                     static_cast<unsigned>(G.ETI));
        return 0;
    }
    if (G.EPI + 1u > kMaxEntries) {
        std::fprintf(G.err, "ERROR: Max Entry Exceeded at entry %s (%d)\n", entry,
                     static_cast<int>(G.EPI));
        return 0;
    }

    G.lval_count += static_cast<std::int32_t>(klen);
    G.rval_lowbit += G.rl;
    G.rval_highbit += G.rh;
    // Adds the smaller of rl+rh+1 and rc: with rl 3 and rh 2, an rc of 9 adds 6, while an rc of 5
    // adds 5.
    G.rval_compr += G.rl + G.rh < G.rc ? G.rl + G.rh + 1 : G.rc;
    // The index takes the record's start, so this must run before ETI moves past it.
    G.EP[G.EPI++] = G.ETI;

    std::uint8_t* p = G.BUF.data() + G.ETI;
    if (eight_bit) {
        std::memcpy(p, key, klen);
        p += klen;
        *p++ = kKeyEnd8;
    } else {
        for (std::size_t i = 0; i < klen; i++)
            *p++ = key[i] & 0x7F;
        // Key "ab" is stored as 61 E2. key_fits has refused empty keys in this form, so p[-1] lies
        // inside this record.
        p[-1] |= 0x80;
    }
    if (has_last_choice())
        *p++ = static_cast<std::uint8_t>(G.last_choice);
    // Offset of the rvalue itself, past the key and any last-choice byte.
    G.last_entry_rval = static_cast<std::uint16_t>(p - G.BUF.data());
    std::memcpy(p, list.data(), llen);
    p += llen;
    G.ETI = static_cast<std::uint16_t>(p - G.BUF.data());
    return 1;
}

} // namespace lex
