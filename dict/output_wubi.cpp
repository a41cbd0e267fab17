// Writes the two-letter layout: the two headers, the table of cells, the stream.
#include "state.h"
#include "writer.h"
#include "wubi.h"

#include <cstdio>

namespace lex {

int output_wubi() {
    std::FILE* f = open_output();
    if (f == nullptr)
        return 0;
    G.header.data_start = static_cast<std::int16_t>(G.header.header_size + kWubiTreeSize);
    G.header.nextdict_ptr = std::int32_t{G.header.data_start} + G.WBP;
    // The cells are 16-bit little-endian, as they lie in memory on this host.
    static_assert(sizeof G.wubi_tree == kWubiTreeSize);
    bool ok = std::fwrite(&G.fileheader, sizeof G.fileheader, 1, f) == 1 &&
              std::fwrite(&G.header, sizeof G.header, 1, f) == 1 &&
              std::fwrite(G.wubi_tree, sizeof G.wubi_tree, 1, f) == 1 &&
              std::fwrite(G.wubi_entr.data(), 1, G.WBP, f) == G.WBP;
    return close_output(f, ok);
}

} // namespace lex
