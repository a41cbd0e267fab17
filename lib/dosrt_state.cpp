// DOSRT's module state.
#include "dosrt_internal.h"

namespace {

DosrtState state;

} // namespace

DosrtState& dosrt_state() {
    return state;
}

void reset_dosrt_state() {
    state = DosrtState{};
}
