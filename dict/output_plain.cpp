// Writes the plain layout: the two headers, the sorted index, the data area as stored.
#include "state.h"
#include "writer.h"

#include <cstdio>

namespace lex {

int output_plain() {
    std::FILE* f = std::fopen(G.outfilename, "wb");
    if (f == nullptr) {
        std::fprintf(G.err, "ERROR: Could not open output file: %s\n", G.outfilename);
        return 0;
    }
    // The index slots are 16-bit little-endian, as they lie in memory on this host.
    bool ok = std::fwrite(&G.fileheader, sizeof G.fileheader, 1, f) == 1 &&
              std::fwrite(&G.header, sizeof G.header, 1, f) == 1 &&
              std::fwrite(G.EP.data(), 2, G.EPI, f) == G.EPI &&
              std::fwrite(G.BUF.data(), 1, G.ETI, f) == G.ETI;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(G.err, "ERROR: Could not write output file: %s\n", G.outfilename);
        return 0;
    }
    return 1;
}

} // namespace lex
