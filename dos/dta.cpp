// INT 21h functions 1Ah and 2Fh.
#include "dos/dta.h"

namespace dos {

void dos_set_dta(Machine& m, Regs& r) {
    m.dta = FarPtr{r.ds, r.dx};
}

void dos_get_dta(Machine& m, Regs& r) {
    r.es = m.dta.seg;
    r.bx = m.dta.off;
}

} // namespace dos
