// Appends to the two-letter stream, never past its buffer.
#include "state.h"
#include "wubi.h"

#include <cstring>

namespace lex {

void wubi_put(std::span<const std::uint8_t> bytes) {
    if (G.wubi_full || G.WBP + bytes.size() > G.wubi_entr.size()) {
        G.wubi_full = true;
        return;
    }
    std::memcpy(G.wubi_entr.data() + G.WBP, bytes.data(), bytes.size());
    G.WBP = static_cast<std::uint16_t>(G.WBP + bytes.size());
}

} // namespace lex
