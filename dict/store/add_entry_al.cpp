// dict/store/: the entry store and the entry order.
// Stores one alternative of a key: with the value, or with a reference to the value of
// the line's first record.
#include "dict/store/store.h"

namespace lex {

namespace {

constexpr std::uint8_t kReferenceStart = 0xFA;

bool lower_letter(char c) {
    return c >= 'a' && c <= 'z';
}

} // namespace

int add_entry_al(Compiler& c, const char* entry, std::span<const std::uint8_t> list) {
    std::uint16_t llen = 0;
    while (llen < list.size() && list[llen] != 0)
        llen++;

    int result;
    if (c.last_entry_flag == 0 || (c.options & kSevenBitValues)) {
        result = add_entry_ns(c, llen, entry, list);
        // Built even after a refusal; the line then offers no further alternative.
        c.ref_record[0] = kReferenceStart;
        c.ref_record[1] = static_cast<std::uint8_t>(c.last_entry_rval & 0xFF);
        c.ref_record[2] = static_cast<std::uint8_t>(c.last_entry_rval >> 8);
        c.last_entry_flag = 1;
    } else {
        result = add_entry_ns(c, sizeof c.ref_record, entry, c.ref_record);
    }

    // The two-letter layout needs keys that begin with two lower-case letters (or are
    // one lower-case letter).
    if (!lower_letter(entry[0]) || (entry[1] != '\0' && !lower_letter(entry[1])))
        c.nwubi_f = 1;
    return result;
}

} // namespace lex
