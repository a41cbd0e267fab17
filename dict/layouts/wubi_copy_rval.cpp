// dict/layouts/: the file writers and their sinks.
// Appends an entry's value to the two-letter stream, in a form a reader of the stream can
// step over: a reference record, whose offset means nothing in the stream, goes in as
// the plain value it refers to.
#include "dict/layouts/wubi.h"

#include <algorithm>

namespace lex {

void wubi_copy_rval(Compiler& c, std::uint16_t p) {
    const std::size_t eti = c.ETI;
    if (has_last_choice(c) && p < eti) {
        wubi_put(c, c.BUF.subspan(p, 1));
        p++;
    }
    if (p >= eti)
        return;
    std::size_t end;
    if (c.options & kSevenBitValues) {
        end = p;
        while (end < eti && !(c.BUF[end] & 0x80))
            end++;
        end = std::min(end + 1, eti);
    } else {
        if (c.BUF[p] == kFormReference && p + 2u < eti)
            p = static_cast<std::uint16_t>(c.BUF[p + 1] | c.BUF[p + 2] << 8);
        if (p >= eti)
            return;
        end = std::min(p + 1 + 2 * std::size_t{c.BUF[p]}, eti);
    }
    wubi_put(c, c.BUF.subspan(p, end - p));
}

} // namespace lex
