// Booting a program's machine, like a PC after CONFIG.SYS and AUTOEXEC.BAT: DOS and its
// drives first, then the resident services the program says it uses (the print spooler of
// dos/, KIROS of kiros/). Nothing else is loaded, whatever the environment holds: a program
// that asks for no resident service gets DOS alone. This small layer sits above both dos/ and
// kiros/, so that dos/ needs nothing of what runs on it. Tests build machines of their own with
// only the parts they need.
#pragma once

#include "dos/machine.h"

namespace dos {

// The resident services a program uses besides DOS.
struct Residents {
    bool print_spooler = false; // the print spooler, when KIROS_PRINT* asks for it
    bool kiros = false;         // KIROS, serving the session KIROS_SESSION names, if any
};

// Puts DOS into the fresh machine `m`, then loads each resident service of `wanted` whose
// settings the environment gives (the spooler first, then KIROS, each chained to what came
// before).
void boot(Machine& m, Residents wanted);

} // namespace dos
