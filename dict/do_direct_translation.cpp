// The direct-translation run: every line after the header section is one record.
#include "direct.h"
#include "reader.h"
#include "state.h"

#include <cstdio>

namespace lex {

int do_direct_translation() {
    G.dtd_index = 0;
    while (read_line()) {
        split();
        if (G.t[0] == '\0')
            continue;
        // The key as the line holds it: only its start counts, whatever its length.
        const std::string_view key(G.s + G.field_pos[0], G.field_len[0]);
        if (!add_dtd_entry(key, std::string_view(G.v, G.field_len[2])))
            return 1;
    }
    if (G.src_error) {
        std::fprintf(G.err, "ERROR: Could not read source file: %s\n", G.infilename);
        return 1;
    }
    // add_dtd_entry keeps room for the end.
    G.BUF[G.dtd_index] = 0;
    G.BUF[G.dtd_index + 1] = 0;
    G.dtd_index = static_cast<std::uint16_t>(G.dtd_index + kDtdEndSize);
    return output_dtd() ? 0 : 1;
}

} // namespace lex
