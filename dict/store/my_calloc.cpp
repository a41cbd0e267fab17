// dict/store/: the entry store and the entry order.
// The compiler's allocator: a compile takes its memory once at start and holds it to its end.
// Short of memory, it says so and the compile ends; the program around it goes on.
#include "dict/store/store.h"

#include <cstdio>

namespace lex {

void* my_calloc(Compiler& c, std::uint16_t size, std::uint16_t count) {
    void* p = c.allocate(count, size);
    if (p == nullptr)
        fail(c, Fault::no_memory, "Insufficient Memory.");
    return p;
}

} // namespace lex
