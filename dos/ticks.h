// The BIOS tick counter at 0040:006C: 18.2 ticks a second since local midnight. It follows the
// host clock (brought up to date whenever memory reads touch it and on every interrupt) until
// a test sets it; from then on it holds what was set.
#pragma once

#include "dos/machine.h"

#include <cstdint>

namespace dos {

// The BIOS wraps the count to 0 when it reaches this, at midnight.
constexpr uint32_t ticks_per_day = 0x1800B0;

// Ticks since midnight (below ticks_per_day) for a time of day given in milliseconds since
// midnight.
uint32_t ticks_for_ms(uint32_t ms_since_midnight);

uint32_t bios_ticks(Machine& m);
// Fixes the counter at `ticks` (it stops following the host clock).
void set_bios_ticks(Machine& m, uint32_t ticks);
void follow_host_clock(Machine& m);
// Writes the host clock's count into memory, when the counter follows the host clock.
void refresh_ticks(Machine& m);

} // namespace dos
