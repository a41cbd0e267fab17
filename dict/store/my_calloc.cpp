// dict/store/: the entry store and the entry order.
// The compiler's allocator: a compile takes its memory once at start and holds it to its end.
#include "dict/store/store.h"

#include <cstdio>
#include <cstdlib>

namespace lex {

void* my_calloc(std::uint16_t size, std::uint16_t count) {
    void* p = std::calloc(size, count);
    if (p == nullptr) {
        std::fputs("Insufficient Memory.\n", stderr);
        std::exit(1);
    }
    return p;
}

} // namespace lex
