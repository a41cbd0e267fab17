// Find first (INT 21h 4Eh: CX = search attribute, DS:DX = path, wildcards in its last part)
// and find next (4Fh), writing the 43-byte record of dos/find_record.h into the DTA.
//
// Search attribute: normal files (read-only and archive ones too) always; hidden, system and
// directory entries only when their bit (02h, 04h, 10h) is in it; with 08h only the drive's
// volume label is sought. A last part without wildcards names one entry, by its exact host
// name or its DOS name. Errors: 2 nothing matches, 3 the directory or drive does not exist,
// 18 the search has no more matches (also for a record whose search is gone).
//
// Find first takes a snapshot of the matches into a slot of the machine's search table (64
// slots, reused round-robin); the record names slot and position, so each copy of it goes on
// from where it stands, until 64 newer searches have begun.
#pragma once

#include "dos/machine.h"
#include "dos/regs.h"

#include <cstdint>

namespace dos {

void dos_find_first(Machine& m, Regs& r);
void dos_find_next(Machine& m, Regs& r);

// Whether search attribute `search` admits an entry with attribute `entry`.
bool search_admits(uint8_t search, uint8_t entry);

} // namespace dos
