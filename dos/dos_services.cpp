// Installing DOS and dispatching INT 21h by AH.
#include "dos/dos_services.h"

#include "dos/ctrl_break.h"
#include "dos/dos_system.h"
#include "dos/drives.h"
#include "dos/dta.h"
#include "dos/errors.h"
#include "dos/find.h"
#include "dos/host_path.h"
#include "dos/interrupts.h"

namespace dos {

// Keeps the table of functions indexed by AH and routes INT 21h calls through it. Installation
// fills the table, sets up drive C: and points the vector at the dispatcher. The table is read on
// each call, so registering an AH again replaces its function.
void set_dos_function(Machine& m, uint8_t ah, DosFunction function) {
    m.dos_functions[ah] = function;
}

void dos_dispatch(Machine& m, Regs& r) {
    deliver_pending_break(m, r);
    const DosFunction function = m.dos_functions[r.ah()];
    if (function == nullptr) {
        dos_fail(r, error_invalid_function);
        return;
    }
    function(m, r);
}

void install_dos(Machine& m) {
    m.dta = default_dta;
    set_dos_function(m, 0x1A, dos_set_dta);
    set_dos_function(m, 0x2F, dos_get_dta);
    set_dos_function(m, 0x4E, dos_find_first);
    set_dos_function(m, 0x4F, dos_find_next);
    // Mounting comes first: it clears the slot's current directory, and set_current_drive refuses
    // a letter without a drive.
    mount_host_folder(m, 'C', "/");
    set_current_dir(m, 'C', host_current_dir().value_or(std::vector<std::string>{}));
    set_current_drive(m, 'C');
    set_vector(m, 0x21, register_handler(m, dos_dispatch));
    install_dos_system(m);
}

} // namespace dos
