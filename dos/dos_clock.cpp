// The date and time functions of INT 21h.
#include "dos/dos_clock.h"

namespace dos {

// Fills the registers of one call from a single clock snapshot, so its fields belong together;
// date and time calls take separate snapshots, between which midnight can pass.
LocalClock machine_clock(const Machine& m) {
    return m.fixed_clock ? *m.fixed_clock : host_local_clock();
}

void dos_get_date(Machine& m, Regs& r) {
    const LocalClock c = machine_clock(m);
    r.cx = c.year;
    r.set_dh(c.month);
    r.set_dl(c.day);
    r.set_al(c.weekday);
}

void dos_get_time(Machine& m, Regs& r) {
    const LocalClock c = machine_clock(m);
    r.set_ch(c.hour);
    r.set_cl(c.minute);
    r.set_dh(c.second);
    r.set_dl(c.hundredths);
}

} // namespace dos
