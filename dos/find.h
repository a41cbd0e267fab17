// Find first (INT 21h 4Eh: CX = search attribute, DS:DX = path, wildcards in its last part)
// and find next (4Fh), writing the 43-byte record of dos/find_record.h into the DTA.
//
// Search attribute: exactly 08h seeks the drive's volume label alone. Otherwise normal files
// (read-only and archive ones too) always; hidden, system and directory entries only when
// their bit (02h, 04h, 10h) is in it; and with 08h among other bits the volume label too, first,
// when the search is in the root. A last part without wildcards names one entry, by its exact
// host name or its DOS name; a character device's name (dos/names.h's device_name) names the
// device in every existing directory, whatever the directory holds: one match, the device's
// name, attribute 40h, size 0, the time now (any search but the one for the label alone finds
// it). Errors: 3 the directory or drive does not exist, 18 nothing (more)
// matches, also for a record that is damaged or whose drive was mounted again since.
//
// A search walks the entry list of its directory (dos/drive.h) from the place its record names,
// so it goes on from its record however many other searches, deletions or new files came in
// between: it never hands out an entry twice, and never passes over one that was there at
// find first and still is. A search begins with the directory read afresh.
#pragma once

#include "dos/machine.h"
#include "dos/regs.h"

#include <cstdint>

namespace dos {

void dos_find_first(Machine& m, Regs& r);
void dos_find_next(Machine& m, Regs& r);

// Whether search attribute `search` admits an entry with attribute `entry` (the volume label
// aside, which only the search for it finds).
bool search_admits(uint8_t search, uint8_t entry);

} // namespace dos
