// dict/store/: the entry store and the entry order.
// The store's two blocks, allocated once for a compile.
#include "dict/store/store.h"

namespace lex {

bool alloc_store(Compiler& c) {
    if (!c.buf_block) {
        c.buf_block.reset(my_calloc(c, kBufSize, 1));
        if (!c.buf_block)
            return false;
        c.BUF = std::span(static_cast<std::uint8_t*>(c.buf_block.get()), kBufSize);
    }
    if (!c.ep_block) {
        c.ep_block.reset(my_calloc(c, kMaxEntries, 2));
        if (!c.ep_block)
            return false;
        c.EP = std::span(static_cast<std::uint16_t*>(c.ep_block.get()), kMaxEntries);
    }
    return true;
}

} // namespace lex
