// A fresh machine: zeroed memory, every vector at the stand-in IRET, ticks from the host clock.
#include "dos/machine.h"

#include "dos/memory.h"
#include "dos/ticks.h"

namespace dos {

Machine::Machine() : memory(memory_bytes, 0) {
    handlers.emplace_back([](Machine&, Regs&) {});
    memory[FarPtr{handler_segment, 0}.linear()] = iret_opcode;
    for (uint32_t n = 0; n < 256; ++n) {
        write_far(*this, vector_address(static_cast<uint8_t>(n)), FarPtr{handler_segment, 0});
    }
    refresh_ticks(*this);
}

} // namespace dos
