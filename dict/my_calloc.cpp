// The compiler's allocator: memory is taken once at start and held to the end.
#include "state.h"
#include "store.h"

#include <cstdio>
#include <cstdlib>

namespace lex {

void* my_calloc(std::uint16_t size, std::uint16_t count) {
    void* p = std::calloc(size, count);
    if (p == nullptr) {
        std::fputs("Insufficient Memory.\n", G.err);
        std::exit(1);
    }
    return p;
}

void alloc_store() {
    if (G.BUF.empty())
        G.BUF = std::span(static_cast<std::uint8_t*>(my_calloc(kBufSize, 1)), kBufSize);
    if (G.EP.empty())
        G.EP = std::span(static_cast<std::uint16_t*>(my_calloc(kMaxEntries, 2)), kMaxEntries);
}

} // namespace lex
