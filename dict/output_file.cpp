// Opens and closes the output file for the writers, each failure reported once.
#include "state.h"
#include "writer.h"

#include <cstdio>

namespace lex {

std::FILE* open_output() {
    std::FILE* f = std::fopen(G.outfilename, "wb");
    if (f == nullptr)
        std::fprintf(G.err, "ERROR: Could not open output file: %s\n", G.outfilename);
    return f;
}

int close_output(std::FILE* f, bool written) {
    if (std::fclose(f) == 0 && written)
        return 1;
    std::fprintf(G.err, "ERROR: Could not write output file: %s\n", G.outfilename);
    return 0;
}

} // namespace lex
