// The one instance of the compiler's state.
#include "state.h"

#include <algorithm>

namespace lex {

Globals G;

void reset_globals() {
    std::span<std::uint8_t> buf = G.BUF;
    std::span<std::uint16_t> ep = G.EP;
    std::span<std::uint8_t> wubi = G.wubi_entr;
    G = Globals{};
    std::ranges::fill(buf, std::uint8_t{0});
    std::ranges::fill(ep, std::uint16_t{0});
    std::ranges::fill(wubi, std::uint8_t{0});
    G.BUF = buf;
    G.EP = ep;
    G.wubi_entr = wubi;
}

} // namespace lex
