// DOSRT's internals: its module state and the routines that only its own code calls,
// declared here for its tests.
#pragma once

#include "dos/farptr.h"
#include "dos/machine.h"
#include "dos/regs.h"

#include <cstdint>

// One instance per machine (dos/module_state.h), as a program starts with it on a fresh one.
struct DosrtState {
    int16_t flag = 2;            // critical-error retry counter of int_24
    int32_t last_time = 0;       // BIOS tick count at the last critical error
    int16_t (*fptr)() = nullptr; // the function onbreak registered
    dos::FarPtr old_int24{};     // the INT 24h vector onerror found
};

DosrtState& dosrt_state(dos::Machine& m);

// The critical-error handler that onerror installs on INT 24h: retry once, then fail, unless
// the last critical error lies more than 90 ticks back.
void int_24(dos::Machine& m, dos::Regs& r);

// The Ctrl-Break function onbreak registers: 1 (go on) without a function or when it gave 0,
// 0 (end the program) when it gave anything else.
int16_t myfunc(dos::Machine& m);

// sqsort's comparison: negative, 0 or positive as *m is below, equal to or above *n, both
// 16-bit ints.
int fcmp(const void* m, const void* n);
