// The storing rule of an output area, and the chunk routines' view of their arguments.
#include "chunk.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace convert {

void area::put(std::span<const std::uint8_t> run) {
    std::size_t fits = std::min(run.size(), room - stored);
    if (fits != 0)
        std::memcpy(bytes + stored, run.data(), fits);
    stored += fits;
    dropped += run.size() - fits;
}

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
