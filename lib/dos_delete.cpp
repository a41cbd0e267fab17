// dos_delete: deletes one file through DOS function 41h.
#include "lib/dosfn.h"
#include "lib/nregs_call.h"

int16_t dos_delete(dos::Machine& m, dos::FarPtr name) {
    NREGS r{};
    r.ax = 0x4100;
    r.ds = static_cast<int16_t>(name.seg);
    r.dx = static_cast<int16_t>(name.off);
    r = nregs_call(m, 0x21, r);
    return nregs_carry(r) ? r.ax : 0;
}
