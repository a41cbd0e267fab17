// Sorts the entry index. The order is total, so any sort gives the same index.
#include "order.h"
#include "state.h"

#include <algorithm>

namespace lex {

void sort_entries() {
    std::sort(G.EP.begin(), G.EP.begin() + G.EPI,
              [](const std::uint16_t& a, const std::uint16_t& b) { return cmp_entry(&a, &b) < 0; });
}

} // namespace lex
