// The disk transfer area: INT 21h functions 1Ah (set, DS:DX) and 2Fh (get, into ES:BX). Both
// leave the flags as they were.
#pragma once

#include "dos/machine.h"
#include "dos/regs.h"

namespace dos {

void dos_set_dta(Machine& m, Regs& r);
void dos_get_dta(Machine& m, Regs& r);

} // namespace dos
