// getdriveletter: the letter of the current drive.
#include "lib/dosfn.h"
#include "lib/nregs_call.h"

int16_t getdriveletter(dos::Machine& m) {
    NREGS r{};
    r.ax = 0x1900;
    r = nregs_call(m, 0x21, r);
    return static_cast<int16_t>('A' + (r.ax & 0xFF));
}
