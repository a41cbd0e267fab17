// The BIOS tick counter kept from the host clock.
#include "dos/ticks.h"

#include "dos/clock.h"
#include "dos/memory.h"

#include <algorithm>
#include <cstring>

namespace dos {

namespace {

// The PIT runs at 1193180 Hz and the BIOS counts every 65536th cycle.
constexpr uint64_t pit_hz = 1193180;
// This gives 1193180 / 65536, about 18.2065 ticks a second.
constexpr uint64_t pit_cycles_per_tick = 65536;

// The largest result, at 23:59:59.99, is 86,399,990, well within 32 bits.
uint32_t host_ms_since_midnight() {
    const LocalClock c = host_local_clock();
    return ((c.hour * 3600u + c.minute * 60u + c.second) * 1000u) + c.hundredths * 10u;
}

void store(Machine& m, uint32_t ticks) {
    const uint32_t at = bios_ticks_address.linear();
    // The bytes are laid out low byte first, as the PC reads them, whatever the host's byte order.
    const uint8_t b[4] = {static_cast<uint8_t>(ticks), static_cast<uint8_t>(ticks >> 8),
                          static_cast<uint8_t>(ticks >> 16), static_cast<uint8_t>(ticks >> 24)};
    std::memcpy(m.memory.data() + at, b, 4);
}

} // namespace

uint32_t ticks_for_ms(uint32_t ms_since_midnight) {
    // The product needs 64 bits, and dividing last keeps the fraction. Noon, 43,200,000 ms, gives
    // 786520.
    const uint64_t ticks = uint64_t{ms_since_midnight} * pit_hz / (pit_cycles_per_tick * 1000);
    // A full 86,400,000 ms would give 1573040, which is ticks_per_day itself, so it is held at
    // 1573039.
    return static_cast<uint32_t>(std::min<uint64_t>(ticks, ticks_per_day - 1));
}

void refresh_ticks(Machine& m) {
    if (m.ticks_follow_host) {
        store(m, ticks_for_ms(host_ms_since_midnight()));
    }
}

uint32_t bios_ticks(Machine& m) {
    return read32(m, bios_ticks_address);
}

void set_bios_ticks(Machine& m, uint32_t ticks) {
    // Without this the next refresh would overwrite the value.
    m.ticks_follow_host = false;
    store(m, ticks);
}

void follow_host_clock(Machine& m) {
    m.ticks_follow_host = true;
    refresh_ticks(m);
}

} // namespace dos
