// dict/layouts/: the file writers and their sinks.
// Appends to the two-letter stream, never past its buffer.
#include "dict/layouts/wubi.h"

#include <cstring>

namespace lex {

void wubi_put(Compiler& c, std::span<const std::uint8_t> bytes) {
    if (c.wubi_full || c.WBP + bytes.size() > c.wubi_entr.size()) {
        c.wubi_full = true;
        return;
    }
    std::memcpy(c.wubi_entr.data() + c.WBP, bytes.data(), bytes.size());
    c.WBP = static_cast<std::uint16_t>(c.WBP + bytes.size());
}

} // namespace lex
