// The loop that stores a stretch of text many bytes at a time, for lanes of any width. A `Lanes`
// type gives the width and copies one width of bytes: it stores what the bytes become and gives
// a mask of those the routine has to look at itself (bit k for byte k).
#pragma once

#include "convert/writer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace convert {

// Stores a width at a time from position i while there is room for it: with `pairs` a byte to
// look at is taken at the beginning of its pair. Gives the position of the first such byte, or
// where less than a width of text or room remains.
template <bool pairs, class Lanes>
std::size_t copy_lanes(std::span<const std::uint8_t> text, std::size_t i, writer& out) {
    while (i + Lanes::width <= text.size()) {
        std::uint8_t* to = out.reserve(Lanes::width);
        if (to == nullptr)
            break;
        std::uint32_t marked = Lanes::copy(text.data() + i, to);
        if (marked != 0) {
            auto taken = static_cast<std::size_t>(__builtin_ctz(marked));
            if (pairs)
                taken &= ~std::size_t{1};
            out.advance(taken);
            return i + taken;
        }
        out.advance(Lanes::width);
        i += Lanes::width;
    }
    return i;
}

} // namespace convert
