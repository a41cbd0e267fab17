// dos_idle: the DOS idle interrupt.
#include "lib/dosfn.h"
#include "lib/nregs_call.h"

void dos_idle(dos::Machine& m) {
    nregs_call(m, 0x28, NREGS{});
}
