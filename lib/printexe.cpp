// printexe_init, _enqueue, _dequeue and _stat: the DOS print spooler's multiplex interface.
#include "lib/dosfn.h"
#include "lib/nregs_call.h"

#include "dos/far_heap.h"
#include "dos/memory.h"

#include <array>
#include <cstring>

// Each routine puts a function number in AX, issues interrupt 2Fh through nregs_call and reduces
// the returned registers to a small result. That is AL for the first, 1 or 0 from the carry flag
// for adding and removing a file, and a queue summary for the status.
int16_t printexe_init(dos::Machine& m) {
    NREGS r{};
    r.ax = 0x0100;
    r = nregs_call(m, 0x2F, r);
    return static_cast<int16_t>(r.ax & 0xFF);
}

int16_t printexe_enqueue(dos::Machine& m, dos::FarPtr fname) {
    QPACKT packet{};
    packet.level = 0;
    packet.fname = dos::far_to_u32(fname);
    // DS:DX hands over the packet's address, so it must lie in machine memory; the block lasts
    // until the function returns, after the interrupt.
    const dos::FarBlock at(m, sizeof packet);
    std::array<uint8_t, sizeof packet> bytes{};
    std::memcpy(bytes.data(), &packet, sizeof packet);
    dos::write_bytes(m, at.ptr(), bytes);
    NREGS r{};
    r.ax = 0x0101;
    r.ds = static_cast<int16_t>(at.ptr().seg);
    r.dx = static_cast<int16_t>(at.ptr().off);
    return nregs_carry(nregs_call(m, 0x2F, r)) ? 1 : 0;
}

int16_t printexe_dequeue(dos::Machine& m, dos::FarPtr fname) {
    NREGS r{};
    r.ax = 0x0102;
    r.ds = static_cast<int16_t>(fname.seg);
    r.dx = static_cast<int16_t>(fname.off);
    return nregs_carry(nregs_call(m, 0x2F, r)) ? 1 : 0;
}

int16_t printexe_stat(dos::Machine& m) {
    NREGS hold{};
    hold.ax = 0x0104;
    hold = nregs_call(m, 0x2F, hold);
    // The release goes out before any return, so a hold is not left standing on the early exits
    // below.
    NREGS release{};
    release.ax = 0x0105;
    nregs_call(m, 0x2F, release);
    // A hold that failed (no spooler, or one that refused) gave no queue to look at.
    if (nregs_carry(hold)) {
        return 0;
    }
    const int16_t errors = hold.dx;
    const dos::FarPtr queue{static_cast<uint16_t>(hold.ds), static_cast<uint16_t>(hold.si)};
    if (dos::read8(m, queue) == 0) {
        return 0;
    }
    // A queue with entries does not give 0: DX of 3 returns 3, and DX of 0 returns -1.
    return errors != 0 ? errors : static_cast<int16_t>(-1);
}
