// The compiler's state filled from a read dictionary.
#include "load_image.h"

#include "state.h"
#include "store.h"

#include <algorithm>
#include <cstdio>

namespace lexdump {

using lex::G;

void reset_state() {
    std::FILE* out = G.out;
    std::FILE* err = G.err;
    lex::reset_globals();
    lex::alloc_store();
    G.out = out;
    G.err = err;
}

void load_image(const Dictionary& d) {
    reset_state();
    G.fileheader = d.fileheader;
    G.header = d.header;
    G.options = d.header.format_options;
    if (d.kind == Kind::plain) {
        std::ranges::copy(d.body, G.BUF.begin());
        G.ETI = static_cast<std::uint16_t>(d.body.size());
        std::ranges::copy(d.index, G.EP.begin());
        G.EPI = static_cast<std::uint16_t>(d.index.size());
    }
}

} // namespace lexdump
