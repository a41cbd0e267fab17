// The DOSFN routines' way to DOS: an NREGS record of their own in machine memory, nint86 on it,
// and the record as it came back.
#pragma once

#include "lib/newint86.h"

#include "dos/machine.h"

#include <cstdint>

NREGS nregs_call(dos::Machine& m, int16_t n, const NREGS& in);

// Bit 0 of the flags word that came back: the service failed.
inline bool nregs_carry(const NREGS& r) {
    return (r.flags & 1) != 0;
}
