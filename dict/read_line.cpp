// Line reader over the source stream.
#include "reader.h"
#include "state.h"

#include <cstdio>

namespace lex {

int read_line() {
    std::FILE* fp = G.fp;
    std::size_t n = 0;
    if (G.src_end)
        return 0;
    // A longer line comes back in pieces, one per call.
    while (n < kLineSize - 1) {
        int c = getc_unlocked(fp);
        if (c == EOF) {
            G.src_end = true;
            G.src_error = std::ferror(fp) != 0;
            break;
        }
        G.s[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    G.s[n] = '\0';
    // A last line without a newline still counts; a read error discards what was read.
    return n > 0 && !G.src_error;
}

} // namespace lex
