// Writes the plain layout: the two headers, the sorted index, the data area as stored.
#include "state.h"
#include "writer.h"

#include <cstdio>

namespace lex {

int output_plain() {
    std::FILE* f = open_output();
    if (f == nullptr)
        return 0;
    // The index slots are 16-bit little-endian, as they lie in memory on this host.
    bool ok = std::fwrite(&G.fileheader, sizeof G.fileheader, 1, f) == 1 &&
              std::fwrite(&G.header, sizeof G.header, 1, f) == 1 &&
              std::fwrite(G.EP.data(), 2, G.EPI, f) == G.EPI &&
              std::fwrite(G.BUF.data(), 1, G.ETI, f) == G.ETI;
    return close_output(f, ok);
}

} // namespace lex
