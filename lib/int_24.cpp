// int_24: the critical-error handler. Retries once; a second error in a row fails the DOS call,
// unless more than 90 ticks (about 4.9 seconds) have passed since the one before.
#include "lib/dosrt_internal.h"

#include "dos/ticks.h"

void int_24(dos::Machine& m, dos::Regs& r) {
    DosrtState& s = dosrt_state(m);
    const int32_t now = static_cast<int32_t>(dos::bios_ticks(m));
    s.flag = static_cast<int16_t>(s.flag - 1);
    const int32_t since =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(s.last_time));
    if (s.flag == 0 && since > 90) {
        s.flag = 1;
    }
    const uint8_t answer = s.flag != 0 ? 1 : 3;
    if (s.flag == 0) {
        s.flag = 2;
    }
    s.last_time = now;
    r.set_al(answer);
}
