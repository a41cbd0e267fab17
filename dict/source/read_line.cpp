// dict/source/: the source reader.
// Line reader over the source stream. A Ctrl-Z byte ends the source, as DOS text mode ends a
// text file there: DOS editors leave one after the last line, and nothing after it is read.
#include "dict/source/reader.h"

#include <cstdio>

namespace lex {

namespace {

constexpr int kTextEnd = 0x1A;

} // namespace

int read_line(Compiler& c) {
    std::FILE* fp = c.fp;
    std::size_t n = 0;
    if (c.src_end)
        return 0;
    while (n < kLineSize - 1) {
        int ch = getc_unlocked(fp);
        if (ch == EOF || ch == kTextEnd) {
            c.src_end = true;
            c.src_error = ch == EOF && std::ferror(fp) != 0;
            break;
        }
        c.s[n++] = static_cast<char>(ch);
        if (ch == '\n')
            break;
    }
    c.s[n] = '\0';
    return n > 0 && !c.src_error;
}

} // namespace lex
