// Writes the direct-translation file: the headers of a dictionary without entries, the
// flag byte marking the table, then the table.
#include "direct.h"
#include "state.h"
#include "writer.h"

#include <cstdio>

namespace lex {

int output_dtd() {
    std::FILE* f = std::fopen(G.outfilename, "wb");
    if (f == nullptr) {
        std::fprintf(G.err, "ERROR: Could not open output file: %s\n", G.outfilename);
        return 0;
    }
    fill_headers();
    G.header.bit_flags |= kDirectTable;
    bool ok = std::fwrite(&G.fileheader, sizeof G.fileheader, 1, f) == 1 &&
              std::fwrite(&G.header, sizeof G.header, 1, f) == 1 &&
              std::fwrite(G.BUF.data(), 1, G.dtd_index, f) == G.dtd_index;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(G.err, "ERROR: Could not write output file: %s\n", G.outfilename);
        return 0;
    }
    return 1;
}

} // namespace lex
