// INT 21h functions on drives: 19h (current drive in AL, 0 = A:) and 36h (free space of drive
// DL, 0 = the current one, 1 = A:: AX sectors per cluster or FFFFh for an invalid drive, BX
// free clusters, CX bytes per sector, DX total clusters), and 41h (delete the file DS:DX, no
// wildcards: 2, 3, or 5 for a read-only file, a folder or a character device's name).
#pragma once

#include "dos/machine.h"
#include "dos/regs.h"

namespace dos {

void dos_get_drive(Machine& m, Regs& r);
void dos_free_space(Machine& m, Regs& r);
void dos_delete_file(Machine& m, Regs& r);

} // namespace dos
