// dict/layouts/: the file writers and their sinks.
// Appends a key tail to the two-letter stream: the key's characters after the letters
// that its cell implies, or 0x80 when there are none.
#include "dict/layouts/wubi.h"

namespace lex {

std::uint16_t wubi_copy_lval(Compiler& c, std::uint16_t p) {
    if (c.BUF[p] & 0x80) {
        wubi_put(c, std::span(&kWubiNoTail, 1));
        return static_cast<std::uint16_t>(p + 1);
    }
    std::size_t end = p + 1u;
    while (end < c.ETI && !(c.BUF[end] & 0x80))
        end++;
    end = end < c.ETI ? end + 1 : end;
    wubi_put(c, c.BUF.subspan(p + 1u, end - (p + 1u)));
    return static_cast<std::uint16_t>(end);
}

} // namespace lex
