// dict/store/: the entry store and the entry order.
// Sorts the entry index. The order is total, so any sort gives the same index.
#include "store/order.h"

#include <algorithm>

namespace lex {

void sort_entries(Compiler& c) {
    std::sort(
        c.EP.begin(), c.EP.begin() + c.EPI,
        [&c](const std::uint16_t& a, const std::uint16_t& b) { return cmp_entry(c, &a, &b) < 0; });
}

} // namespace lex
