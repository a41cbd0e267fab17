// The entries in entry order: the plain layout's index points at their records.
#include "dict/dump/entry_order.h"

#include <algorithm>

namespace lexdump {

std::vector<const Entry*> entries_in_order(const Dictionary& d) {
    std::vector<const Entry*> order;
    order.reserve(d.entries.size());
    if (d.kind != Kind::plain) {
        for (const Entry& e : d.entries)
            order.push_back(&e);
        return order;
    }
    // The entries lie in body order; the reader made sure every slot begins one.
    for (std::uint16_t at : d.index) {
        auto it = std::ranges::lower_bound(d.entries, at, {}, &Entry::at);
        if (it != d.entries.end() && it->at == at)
            order.push_back(&*it);
    }
    return order;
}

} // namespace lexdump
