// getdisksize: free bytes on a drive, through DOS's free-space function.
#include "lib/dosfn.h"

#include "dos/interrupts.h"

int32_t getdisksize(dos::Machine& m, char drive) {
    dos::Regs r;
    r.ax = 0x3600;
    r.set_dl(static_cast<uint8_t>(drive - 0x40));
    dos::interrupt(m, 0x21, r);
    if (r.ax == 0xFFFF) {
        return 0;
    }
    // The machine keeps the product within 31 bits; a wider one wraps as DOS's 32-bit long.
    return static_cast<int32_t>(uint32_t{r.bx} * uint32_t{r.cx} * uint32_t{r.ax});
}
