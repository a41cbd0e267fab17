// Interrupts of the machine: the vector table at 0000:0000, host functions registered as
// handler code, and the general interrupt call.
//
// A vector holds a far address. Every handler the machine knows (its own DOS services, later
// resident services, handlers a program installs) is a host function registered here, which
// gives it an address F000:4*i where an IRET byte stands in for its code; writing that address
// into a vector routes the interrupt to it. A vector that points anywhere else acts as a bare
// IRET: the interrupt returns with every register and flag unchanged.
//
// Chaining: a handler that takes over a vector keeps the previous address (get_vector before
// set_vector) and hands calls that are not its own on with call_handler(m, previous, regs).
#pragma once

#include "dos/farptr.h"
#include "dos/machine.h"
#include "dos/regs.h"

#include <cstdint>
#include <stdexcept>

namespace dos {

// Registers `handler` and gives the far address that stands for it.
FarPtr register_handler(Machine& m, Handler handler);

// The vector of interrupt n.
FarPtr get_vector(Machine& m, uint8_t n);
void set_vector(Machine& m, uint8_t n, FarPtr address);

// Issues INT n with the registers and flags of r, as if the program had loaded them; on return
// r holds every register and the flags word as the handler's IRET left them. The handler runs
// with the interrupt flag clear (as the INT instruction leaves it); afterwards the machine's
// flags are r.flags.
void interrupt(Machine& m, uint8_t n, Regs& r);

// Enters the handler code at `address` as an interrupt through a vector holding it would.
void call_handler(Machine& m, FarPtr address, Regs& r);

// Thrown when handlers nest deeper than max_interrupt_depth (a vector chain that loops).
struct InterruptLoop : std::runtime_error {
    using std::runtime_error::runtime_error;
};
constexpr uint32_t max_interrupt_depth = 64;

} // namespace dos
