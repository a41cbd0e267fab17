// The chunk routines' view of their arguments: the chunk's bytes, and the area opened and
// closed under the routine contract.
#include "convert/chunk.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace convert {

std::span<const std::uint8_t> chunk_bytes(const char* chunk) {
    return {reinterpret_cast<const std::uint8_t*>(chunk), std::strlen(chunk)};
}

area open_area(char* out, std::int16_t size) {
    area a;
    if (size > 0) {
        a.bytes = reinterpret_cast<std::uint8_t*>(out);
        a.room = static_cast<std::size_t>(size - 1);
    }
    return a;
}

std::int16_t close_area(area& out) {
    if (out.bytes != nullptr)
        out.bytes[out.stored] = 0;
    constexpr auto most = static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    return static_cast<std::int16_t>(std::min(out.dropped, most));
}

} // namespace convert
