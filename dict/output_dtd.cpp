// Writes the direct-translation file: the headers of a dictionary without entries, the
// flag byte marking the table, then the table.
#include "direct.h"
#include "state.h"
#include "writer.h"

#include <cstdio>

namespace lex {

int output_dtd() {
    std::FILE* f = open_output();
    if (f == nullptr)
        return 0;
    fill_headers();
    G.header.bit_flags |= kDirectTable;
    bool ok = std::fwrite(&G.fileheader, sizeof G.fileheader, 1, f) == 1 &&
              std::fwrite(&G.header, sizeof G.header, 1, f) == 1 &&
              std::fwrite(G.BUF.data(), 1, G.dtd_index, f) == G.dtd_index;
    return close_output(f, ok);
}

} // namespace lex
