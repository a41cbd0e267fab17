// The local date and time as DOS functions 2Ah and 2Ch report them.
#pragma once

#include <cstdint>

namespace dos {

struct LocalClock {
    uint16_t year = 1980;
    uint8_t month = 1;   // 1 … 12
    uint8_t day = 1;     // 1 … 31
    uint8_t weekday = 2; // 0 = Sunday; 1 January 1980 was a Tuesday
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

// The host's local clock now.
LocalClock host_local_clock();

} // namespace dos
