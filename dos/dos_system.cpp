// Installing the clock, disk, break, critical-error, idle and multiplex parts of DOS.
#include "dos/dos_system.h"

#include "dos/critical_error.h"
#include "dos/ctrl_break.h"
#include "dos/dos_clock.h"
#include "dos/dos_disk.h"
#include "dos/dos_services.h"
#include "dos/errors.h"
#include "dos/interrupts.h"

#include <chrono>
#include <thread>

namespace dos {

// Registers the system functions by AH and the default handlers by interrupt vector. The idle
// handler sleeps the host thread for at least a millisecond, so a program polling through it does
// not spin a host core.
void dos_idle_interrupt(Machine&, Regs&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void default_multiplex(Machine&, Regs& r) {
    // AH = 01h with AL = 02h returns AX = 1 and carry set; an AH other than 01h leaves registers
    // and flags untouched.
    if (r.ah() == 0x01 && r.al() != 0x00) {
        dos_fail(r, error_invalid_function);
    }
}

void install_dos_system(Machine& m) {
    set_dos_function(m, 0x19, dos_get_drive);
    set_dos_function(m, 0x2A, dos_get_date);
    set_dos_function(m, 0x2C, dos_get_time);
    set_dos_function(m, 0x36, dos_free_space);
    set_dos_function(m, 0x41, dos_delete_file);
    set_vector(m, 0x23, register_handler(m, default_break));
    install_critical_errors(m);
    set_vector(m, 0x28, register_handler(m, dos_idle_interrupt));
    set_vector(m, 0x2F, register_handler(m, default_multiplex));
}

} // namespace dos
