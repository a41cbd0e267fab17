// The parts of DOS beyond the file lookup: the clock and disk functions of INT 21h, Ctrl-Break
// (INT 23h), critical errors (INT 24h), the idle interrupt (INT 28h) and the multiplex
// interrupt's answer when no print spooler is loaded (INT 2Fh, AH = 01h: AL = 00h comes back
// unchanged, "not installed, may be installed"; any other call fails with error 1).
#pragma once

#include "dos/machine.h"
#include "dos/regs.h"

namespace dos {

// Called by install_dos.
void install_dos_system(Machine& m);

// INT 28h: yields the host briefly and changes nothing else.
void dos_idle_interrupt(Machine& m, Regs& r);
// INT 2Fh before any resident service takes it over.
void default_multiplex(Machine& m, Regs& r);

} // namespace dos
