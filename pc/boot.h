// The process's machine, for programs: created and booted on first use, like a PC after
// CONFIG.SYS and AUTOEXEC.BAT: DOS first, then each resident service whose loader finds its
// settings (the print spooler of dos/, KIROS of kiros/). This small layer sits above both, so
// that dos/ needs nothing of what runs on it. Tests build machines of their own with only the
// parts they need.
#pragma once

#include "dos/machine.h"

namespace dos {

// Installs a resident service (its handlers, chained to the vectors it takes over); false when
// the environment gives it nothing to do, so it stays out.
using ResidentLoader = bool (*)(Machine&);

// Puts DOS into a fresh machine and runs the resident loaders.
void boot(Machine& m);

Machine& pc();

} // namespace dos
