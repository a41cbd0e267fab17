// stcd_i: decimal text to a 16-bit integer.
#include "lib/dosrt.h"

#include <cstdlib>
#include <limits>

std::int16_t stcd_i(const char* s, std::int16_t* i) {
    // The run-time library's long is 32 bits wide and saturates there; do the same so that
    // large numbers cut to the same low 16 bits as on DOS.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > std::numeric_limits<std::int32_t>::max())
        v = std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        v = std::numeric_limits<std::int32_t>::min();
    *i = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
    return *i;
}
