// dict/layouts/: the file writers and their sinks.
// The two-letter layout's compatibility test, then its stream and table, built in one
// pass over the sorted index: the entries of each cell lie together in entry order, and
// the cells come up in the order of the table.
#include "dict/layouts/wubi.h"
#include "dict/report/listing.h"
#include "dict/store/store.h"

#include <cstdio>
#include <vector>

namespace lex {

namespace {

bool lower_letter(std::uint8_t c) {
    return c >= 'a' && c <= 'z';
}

// The offset after the seven-bit key at `p`.
std::size_t key_end(const Compiler& c, std::size_t p) {
    while (p < c.ETI && !(c.BUF[p] & 0x80))
        p++;
    return p + 1;
}

// Where records begin in `BUF`, and its end. In the seven-bit value form only an
// LB_List value goes on past a first byte with bit 7 set; record starts tell the two
// apart.
std::vector<bool> record_starts(const Compiler& c) {
    std::vector<bool> starts(c.ETI + 1u);
    for (std::uint16_t i = 0; i < c.EPI; i++)
        starts[c.EP[i]] = true;
    starts[c.ETI] = true;
    return starts;
}

// Whether the value at `p` keeps its meaning in the stream: a plain value (a reference
// record is copied as the plain value it refers to) or a seven-bit value. A compressed
// or an LB_List value has no place in the layout.
bool value_fits(const Compiler& c, std::size_t p, const std::vector<bool>& starts) {
    const std::size_t eti = c.ETI;
    if (p >= eti)
        return false;
    if (c.options & kSevenBitValues) {
        if (c.BUF[p] & 0x80)
            return starts[p + 1];
        return key_end(c, p) <= eti;
    }
    if (c.BUF[p] == kFormReference) {
        if (p + 2 >= eti)
            return false;
        p = c.BUF[p + 1] | c.BUF[p + 2] << 8;
        if (p >= eti)
            return false;
    }
    return c.BUF[p] <= kFormPlainMax && p + 1 + 2 * std::size_t{c.BUF[p]} <= eti;
}

// The key must begin with a lower-case letter and be that letter alone or go on with a
// second one. An eight-bit key would end its tail with FF, the byte that ends a group.
bool entry_fits(const Compiler& c, std::uint16_t k, const std::vector<bool>& starts) {
    if (c.options & kEightBitKeys)
        return false;
    const std::uint8_t b0 = c.BUF[k];
    if (!lower_letter(b0 & 0x7F))
        return false;
    if (!(b0 & 0x80) && (k + 1u >= c.ETI || !lower_letter(c.BUF[k + 1] & 0x7F)))
        return false;
    // A tail that would begin with FF (a third and last character 7F) would end the group.
    if (!(b0 & 0x80) && !(c.BUF[k + 1] & 0x80) && k + 2u < c.ETI && c.BUF[k + 2] == kWubiEnd)
        return false;
    return value_fits(c, key_end(c, k) + has_last_choice(c), starts);
}

// The key as the listing shows it (an eight-bit key through its FF end), then why.
void print_incompatible(const Compiler& c, std::uint16_t k) {
    print_entry_key(records_of(c), k);
    std::fprintf(c.out, ": entry not compatible with format %02d.\n", c.options);
}

bool in_cell(const Compiler& c, std::uint16_t k, std::uint8_t letter, int column) {
    if (column == 0)
        return c.BUF[k] == (letter | 0x80);
    return c.BUF[k] == letter && k + 1u < c.ETI && (c.BUF[k + 1] & 0x7F) == 0x60 + column;
}

// Appends the group of cell (row, column), taking the entries from `next` on, and sets
// the cell to the group's offset, or to 0 when no entry falls into it.
void fill_cell(Compiler& c, std::uint16_t& next, int row, int column) {
    const std::uint8_t letter = static_cast<std::uint8_t>('a' + row);
    const std::uint16_t start = c.WBP;
    std::uint16_t count = 0;
    while (next < c.EPI && in_cell(c, c.EP[next], letter, column)) {
        const std::uint16_t k = c.EP[next];
        wubi_copy_rval(c, wubi_copy_lval(c, column == 0 ? k : static_cast<std::uint16_t>(k + 1)));
        next++;
        count++;
    }
    if (count > 0)
        wubi_put(c, std::span(&kWubiEnd, 1));
    c.wubi_tree[row][column] = count > 0 ? start : 0;
}

} // namespace

int process_wubi(Compiler& c) {
    if (!c.wubi_block) {
        c.wubi_block.reset(my_calloc(c, kWubiStreamSize, 1));
        if (!c.wubi_block)
            return 0;
        c.wubi_entr = std::span(static_cast<std::uint8_t*>(c.wubi_block.get()), kWubiStreamSize);
    }

    const std::vector<bool> starts =
        c.options & kSevenBitValues ? record_starts(c) : std::vector<bool>{};
    unsigned incompatible = 0;
    for (std::uint16_t i = 0; i < c.EPI; i++) {
        if (!entry_fits(c, c.EP[i], starts)) {
            print_incompatible(c, c.EP[i]);
            incompatible++;
        }
    }
    if (incompatible > 0) {
        return fail(c, Fault::format_refused, "ERROR: Can't save under format %02d.", c.options);
    }

    c.WBP = 0;
    c.wubi_full = false;
    wubi_put(c, std::span(&kWubiEnd, 1));
    std::uint16_t next = 0;
    for (int row = 0; row < kWubiRows; row++)
        for (int column = 0; column < kWubiCols; column++)
            fill_cell(c, next, row, column);
    wubi_put(c, std::span(&kWubiEnd, 1));
    if (c.wubi_full) {
        return fail(c, Fault::stream_too_large,
                    "ERROR: Dictionary too large for format %02d: its two-letter stream would "
                    "pass %zu bytes.",
                    c.options, kWubiStreamSize);
    }
    return 1;
}

} // namespace lex
