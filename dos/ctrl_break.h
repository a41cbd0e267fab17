// Ctrl-Break. The host's SIGINT becomes a pending break (the signal handler sets a flag and
// nothing else); the machine delivers a pending break through INT 23h at the next DOS call, as
// DOS does with BREAK ON. A handler that returns with carry set asks DOS to end the program,
// which then ends at once with exit status 0; carry clear lets the DOS call go on.
#pragma once

#include "dos/machine.h"
#include "dos/regs.h"

#include <cstdint>

namespace dos {

// From now on SIGINT sets the host's pending flag instead of ending the process.
void catch_host_break();
// Puts back the SIGINT disposition found by catch_host_break and clears the flag.
void release_host_break();
// True when a SIGINT arrived since the last call; clears the flag.
bool take_host_break();

// A break for m, as if the user had pressed Ctrl-Break.
void raise_break(Machine& m);
// Called by the INT 21h dispatcher before each function: issues INT 23h for a pending break
// (taking the host's SIGINT first when m watches it) with the caller's registers.
void deliver_pending_break(Machine& m, Regs& r);

// The machine's own INT 23h handler: no program asked for breaks, so the program is ended
// the way the host ends it on SIGINT.
void default_break(Machine& m, Regs& r);

// The run-time library's break hook: from now on a break calls `function` with the machine;
// its result 0 ends the program (exit status 0, no files flushed, no exit routines), any other
// lets it go on. m then watches the host's SIGINT. A null function makes a break do nothing.
// It may be set again any number of times: the hook's INT 23h handler is registered once per
// machine, and the last function set is the one called.
using BreakFunction = int16_t (*)(Machine&);
void set_break_hook(Machine& m, BreakFunction function);

} // namespace dos
