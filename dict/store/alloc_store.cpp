// dict/store/: the entry store and the entry order.
// The store's two blocks, allocated once for a compile.
#include "dict/store/store.h"

namespace lex {

void alloc_store(Compiler& c) {
    if (!c.buf_block) {
        c.buf_block.reset(my_calloc(kBufSize, 1));
        c.BUF = std::span(static_cast<std::uint8_t*>(c.buf_block.get()), kBufSize);
    }
    if (!c.ep_block) {
        c.ep_block.reset(my_calloc(kMaxEntries, 2));
        c.EP = std::span(static_cast<std::uint16_t*>(c.ep_block.get()), kMaxEntries);
    }
}

} // namespace lex
