// Raising INT 24h for failing drive operations and acting on the answer.
#include "dos/critical_error.h"

#include "dos/errors.h"
#include "dos/interrupts.h"
#include "dos/memory.h"

#include <cstdlib>

namespace dos {

uint8_t raise_critical_error(Machine& m, uint8_t drive, bool writing, DiskArea area,
                             uint16_t error) {
    Regs r;
    // A failed write to the data area gives 0x01 | 3 << 1 | 0x08 | 0x10 = 0x1F; the ignore bit
    // stays clear.
    const uint8_t ah =
        static_cast<uint8_t>((writing ? critical_writing : 0) | static_cast<uint8_t>(area) << 1 |
                             critical_may_fail | critical_may_retry);
    r.set_ah(ah);
    r.set_al(drive);
    // DI counts errors from write-protected as 0, so `error` must not be below that code or the
    // subtraction wraps.
    r.di = static_cast<uint16_t>(error - error_write_protected);
    r.bp = block_device_header.seg;
    r.si = block_device_header.off;
    r.flags = m.cpu_flags;
    interrupt(m, 0x24, r);
    return r.al();
}

uint16_t run_on_drive(Machine& m, uint8_t drive, bool writing, DiskArea area,
                      const std::function<uint16_t(Drive&)>& op) {
    Drive& d = *m.drives.at(drive).drive;
    for (;;) {
        // Asked again on each pass, so a retry reaches op unless take_fault reports another error.
        uint16_t error = d.take_fault();
        if (error == 0) {
            error = op(d);
        }
        if (!is_critical_error(error)) {
            return error;
        }
        const uint8_t answer = raise_critical_error(m, drive, writing, area, error);
        if (answer == critical_retry) {
            continue;
        }
        // _Exit skips exit handlers, static destructors and stdio flushing, so buffered output is
        // lost.
        if (answer == critical_terminate) {
            std::_Exit(critical_abort_exit_status);
        }
        // Fail, ignore and any unknown answer all end here.
        return error_fail_on_int24;
    }
}

void default_critical_error(Machine&, Regs& r) {
    r.set_al(critical_fail);
}

void install_critical_errors(Machine& m) {
    // A block driver's header: no next driver, block device, one unit.
    write_far(m, block_device_header, FarPtr{0xFFFF, 0xFFFF});
    write16(m, far_add(block_device_header, 4), 0x0000);
    write8(m, far_add(block_device_header, 10), 1);
    // A program that sets vector 0x24 later replaces this answer, since raise_critical_error goes
    // through the interrupt.
    set_vector(m, 0x24, register_handler(m, default_critical_error));
}

} // namespace dos
