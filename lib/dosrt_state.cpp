// DOSRT's module state, kept by each machine.
#include "lib/dosrt_internal.h"

#include "dos/module_state.h"

DosrtState& dosrt_state(dos::Machine& m) {
    return dos::module_state<DosrtState>(m);
}
