// Booting the process's machine: DOS, then the resident services of dos/ and kiros/ in a fixed
// order.
#include "pc/boot.h"

#include "dos/dos_services.h"
#include "dos/print_spooler.h"
#include "kiros/resident.h"

#include <array>

namespace dos {

namespace {

// Resident services, loaded in this order; each chains to what came before.
constexpr std::array<ResidentLoader, 2> loaders{load_print_spooler, kiros::load_kiros};

} // namespace

void boot(Machine& m) {
    install_dos(m);
    for (const ResidentLoader load : loaders) {
        load(m);
    }
}

Machine& pc() {
    static Machine* machine = [] {
        auto* m = new Machine();
        boot(*m);
        return m;
    }();
    return *machine;
}

} // namespace dos
