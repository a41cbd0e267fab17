// dict/store/: the entry store and the entry order.
// Sorts the entry index. The order is total, so any sort gives the same index; this one
// first deals the slots out by the first byte of their key, which decides the order between
// the piles, then sorts each pile on its own. A pile of keys that end at their first byte
// holds equal keys only, which go by their offsets alone.
#include "dict/store/order.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lex {

namespace {

constexpr std::size_t kPiles = 256;

// The pile of a key by its first byte, in entry order. Seven-bit keys: by the character,
// a key that ends there before the longer ones. Eight-bit keys: the empty key (its end mark
// FF first) before every byte.
std::size_t pile_of(std::uint8_t first, bool eight_bit) {
    if (eight_bit)
        return (first + 1u) & 0xFF;
    return 2u * (first & 0x7F) + ((first & 0x80) ? 0 : 1);
}

bool ends_at_first(std::size_t pile, bool eight_bit) {
    return eight_bit ? pile == 0 : pile % 2 == 0;
}

} // namespace

void sort_slots(std::span<std::uint16_t> slots, std::span<const std::uint8_t> data,
                std::uint16_t options) {
    const bool eight_bit = (options & kEightBitKeys) != 0;
    std::array<std::size_t, kPiles + 1> start{};
    for (std::uint16_t slot : slots)
        start[pile_of(data[slot], eight_bit) + 1]++;
    for (std::size_t p = 0; p < kPiles; p++)
        start[p + 1] += start[p];
    std::vector<std::uint16_t> dealt(slots.size());
    std::array<std::size_t, kPiles> next{};
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (std::uint16_t slot : slots)
        dealt[next[pile_of(data[slot], eight_bit)]++] = slot;
    const std::uint8_t* keys = data.data();
    for (std::size_t p = 0; p < kPiles; p++) {
        const auto first = dealt.begin() + static_cast<std::ptrdiff_t>(start[p]);
        const auto last = dealt.begin() + static_cast<std::ptrdiff_t>(start[p + 1]);
        if (ends_at_first(p, eight_bit))
            std::sort(first, last);
        else
            std::sort(first, last, [keys, options](std::uint16_t a, std::uint16_t b) {
                return cmp_entry(keys, options, a, b) < 0;
            });
    }
    std::ranges::copy(dealt, slots.begin());
}

void sort_entries(Compiler& c) {
    sort_slots(c.EP.first(c.EPI), c.BUF, c.options);
}

} // namespace lex
