// INT 21h functions 2Ah (get date: CX year, DH month, DL day, AL day of the week, 0 = Sunday)
// and 2Ch (get time: CH hour, CL minute, DH second, DL hundredths), from the host's local
// clock unless a test fixed the machine's clock. Neither touches the flags.
#pragma once

#include "dos/clock.h"
#include "dos/machine.h"
#include "dos/regs.h"

namespace dos {

// The clock the machine reports now.
LocalClock machine_clock(const Machine& m);

void dos_get_date(Machine& m, Regs& r);
void dos_get_time(Machine& m, Regs& r);

} // namespace dos
