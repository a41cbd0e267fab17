// l_getdta and l_setdta: the disk transfer area through nint86.
#include "lib/dosfn.h"
#include "lib/nregs_call.h"

dos::FarPtr l_getdta(dos::Machine& m) {
    NREGS r{};
    r.ax = 0x2F00;
    r = nregs_call(m, 0x21, r);
    return dos::FarPtr{static_cast<uint16_t>(r.es), static_cast<uint16_t>(r.bx)};
}

void l_setdta(dos::Machine& m, dos::FarPtr name) {
    NREGS r{};
    r.ax = 0x1A00;
    r.ds = static_cast<int16_t>(name.seg);
    r.dx = static_cast<int16_t>(name.off);
    nregs_call(m, 0x21, r);
}
