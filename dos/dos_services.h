// DOS itself: the INT 21h dispatcher with its table of functions, one per AH value.
//
// install_dos puts DOS into a machine: INT 21h points at the dispatcher, the DTA is the default
// DTA (PSP:0080h), the functions this DOS offers are in the table, and drive C: is the host's
// root folder with the host's current folder as its current directory (dos/drives.h). A function
// reports failure as DOS does, carry set and the error code in AX (dos_fail), success with carry
// clear (dos_ok); an AH without a function fails with error 1. Later modules add functions with
// set_dos_function; a function may leave the flags alone when DOS's does (1Ah, 2Fh).
//
// Functions now: 1Ah set DTA (DS:DX), 2Fh get DTA (ES:BX), 4Eh find first, 4Fh find next
// (dos/find.h); 19h, 2Ah, 2Ch, 36h, 41h and the break, critical-error, idle and multiplex
// vectors come from install_dos_system (dos/dos_system.h). Each call first delivers a pending
// Ctrl-Break (dos/ctrl_break.h).
#pragma once

#include "dos/machine.h"
#include "dos/regs.h"

#include <cstdint>

namespace dos {

void install_dos(Machine& m);
void set_dos_function(Machine& m, uint8_t ah, DosFunction function);

// The INT 21h handler: runs the function for AH.
void dos_dispatch(Machine& m, Regs& r);

inline void dos_ok(Regs& r) {
    r.set_carry(false);
}
inline void dos_fail(Regs& r, uint16_t error) {
    r.ax = error;
    r.set_carry(true);
}

} // namespace dos
