// dos_idle: the DOS idle interrupt.
#include "dosfn.h"
#include "nregs_call.h"

void dos_idle(dos::Machine& m) {
    nregs_call(m, 0x28, NREGS{});
}
