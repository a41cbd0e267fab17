// iabs: absolute value of a 16-bit integer.
#include "lib/dosrt.h"

std::int16_t iabs(std::int16_t i) {
    return i >= 0 ? i : static_cast<std::int16_t>(-static_cast<std::int32_t>(i));
}
