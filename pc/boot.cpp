// Booting a program's machine: DOS, then the resident services it asks for, in a fixed order.
#include "pc/boot.h"

#include "dos/dos_services.h"
#include "dos/print_spooler.h"
#include "kiros/resident.h"

namespace dos {

void boot(Machine& m, Residents wanted) {
    install_dos(m);
    if (wanted.print_spooler)
        load_print_spooler(m);
    if (wanted.kiros)
        kiros::load_kiros(m);
}

} // namespace dos
