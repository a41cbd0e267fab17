// getclk: the date and the time of day into a clock record.
#include "lib/dosrt.h"

#include "dos/interrupts.h"

int16_t getclk(dos::Machine& m, uint8_t* k) {
    dos::Regs date;
    date.ax = 0x2A00;
    dos::interrupt(m, 0x21, date);
    dos::Regs time;
    time.ax = 0x2C00;
    dos::interrupt(m, 0x21, time);
    k[0] = date.al();
    k[1] = static_cast<uint8_t>(date.cx - 1980);
    k[2] = date.dh();
    k[3] = date.dl();
    k[4] = time.ch();
    k[5] = time.cl();
    k[6] = time.dh();
    k[7] = time.dl();
    return 0;
}
