// Reading the host's local clock.
#include "dos/clock.h"

#include <chrono>
#include <ctime>

namespace dos {

LocalClock host_local_clock() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    LocalClock c;
    c.year = static_cast<uint16_t>(local.tm_year + 1900);
    c.month = static_cast<uint8_t>(local.tm_mon + 1);
    c.day = static_cast<uint8_t>(local.tm_mday);
    c.weekday = static_cast<uint8_t>(local.tm_wday);
    c.hour = static_cast<uint8_t>(local.tm_hour);
    c.minute = static_cast<uint8_t>(local.tm_min);
    // A leap second reads as the last second of its minute.
    c.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    c.hundredths = static_cast<uint8_t>(ms.count() / 10);
    return c;
}

} // namespace dos
