// chgdta: sets the disk transfer area.
#include "lib/dosrt.h"

#include "dos/interrupts.h"

int16_t chgdta(dos::Machine& m, dos::FarPtr dta) {
    dos::Regs r;
    r.ax = 0x1A00;
    r.ds = dta.seg;
    r.dx = dta.off;
    dos::interrupt(m, 0x21, r);
    return 0;
}
