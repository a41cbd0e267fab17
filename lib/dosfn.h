// DOSFN: DOS file routines.
#pragma once

#include "dos/farptr.h"
#include "dos/machine.h"
#include "dos/spool_layout.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Size of the first normal file matching the path at `name`, found with dfind; 0 when there is
// none (a missing file, a directory, a hidden or system file) and for an empty file.
int32_t filesize(dos::Machine& m, dos::FarPtr name);

// filesize for a path given as host text, e.g. filesize_of(m, "out/wubi86.dic"): the
// host file is looked up through DOS on drive C: under its path of short names
// (dos/host_path.h), so whatever its names hold, the size is that file's and no other's; 0
// when it does not show on C:.
int32_t filesize_of(dos::Machine& m, std::string_view path);

// ---- Files, disk, DTA, idle and the print spooler.

// Deletes the file at `name` through DOS function 41h: 0, or the DOS error (2 file not found,
// 3 path not found, 5 access denied, also for a read-only file).
int16_t dos_delete(dos::Machine& m, dos::FarPtr name);
// Deletes every normal file matching the path at `name` (wildcards in its last part); a file
// that cannot be deleted is skipped. A drive letter without a backslash ("D:*.TMP") deletes the
// matches on that drive; a name too long for the 64-byte path buffer is skipped. Returns 0.
int16_t dos_delete_all(dos::Machine& m, dos::FarPtr name);

// Free bytes on drive `drive` ("A" …; "@" is the current drive), 0 for an invalid drive.
int32_t getdisksize(dos::Machine& m, char drive);
// The letter of the current drive.
int16_t getdriveletter(dos::Machine& m);

dos::FarPtr l_getdta(dos::Machine& m);
void l_setdta(dos::Machine& m, dos::FarPtr name);

// The DOS idle interrupt, INT 28h.
void dos_idle(dos::Machine& m);

// The submit packet of the print spooler, 5 bytes.
struct [[gnu::packed]] QPACKT {
    uint8_t level;  // always 0
    uint32_t fname; // far pointer to the file's name: offset word, then segment word
};
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(QPACKT) == dos::spool::packet_bytes);
static_assert(offsetof(QPACKT, level) == dos::spool::packet_level);
static_assert(offsetof(QPACKT, fname) == dos::spool::packet_fname);

// The spooler's installed state: 0 not installed and may be, 1 not installed and may not be,
// 255 installed.
int16_t printexe_init(dos::Machine& m);
// Queues the file at `fname`: 0 queued, 1 refused.
int16_t printexe_enqueue(dos::Machine& m, dos::FarPtr fname);
// Takes the files matching `fname` (wildcards allowed) off the queue: 0 removed, 1 refused.
int16_t printexe_dequeue(dos::Machine& m, dos::FarPtr fname);
// 0 when the queue is empty, and when the hold call failed (no spooler loaded, or one that
// refused): nothing is read then. With files queued -1, or the spooler's error count when not 0.
int16_t printexe_stat(dos::Machine& m);
