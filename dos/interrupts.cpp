// Vector table, handler registry and interrupt dispatch.
#include "dos/interrupts.h"

#include "dos/memory.h"
#include "dos/ticks.h"

#include <new>
#include <utility>

namespace dos {

namespace {

// Lets host functions stand as interrupt handlers at far addresses. Registration appends to the
// handler list, so slot i answers at offset 4*i. An interrupt brings the ticks up to date, reads
// its vector and enters whatever slot that names. Offsets are 16 bits wide, which gives 16384
// slots, the last at FFFCh.
constexpr uint32_t max_handlers = 0x10000 / 4;

// The registered handler at `address`, or null.
const Handler* handler_at(const Machine& m, FarPtr address) {
    if (address.seg != handler_segment || address.off % 4 != 0) {
        return nullptr;
    }
    const uint32_t index = address.off / 4u;
    if (index >= m.handlers.size() || !m.handlers[index]) {
        return nullptr;
    }
    return &m.handlers[index];
}

} // namespace

FarPtr register_handler(Machine& m, Handler handler) {
    if (m.handlers.size() >= max_handlers) {
        throw std::bad_alloc();
    }
    const FarPtr address{handler_segment, static_cast<uint16_t>(m.handlers.size() * 4)};
    m.handlers.push_back(std::move(handler));
    write8(m, address, iret_opcode);
    return address;
}

FarPtr get_vector(Machine& m, uint8_t n) {
    return read_far(m, vector_address(n));
}

void set_vector(Machine& m, uint8_t n, FarPtr address) {
    write_far(m, vector_address(n), address);
}

void call_handler(Machine& m, FarPtr address, Regs& r) {
    const Handler* handler = handler_at(m, address);
    if (handler == nullptr) {
        m.cpu_flags = r.flags;
        return;
    }
    if (m.interrupt_depth >= max_interrupt_depth) {
        throw InterruptLoop("interrupt handlers nested too deep");
    }
    ++m.interrupt_depth;
    // Only the machine's flags are masked. r.flags stays the image the IRET restores, so what the
    // handler changes there reaches the caller.
    m.cpu_flags = static_cast<uint16_t>(r.flags & ~(flag_interrupt | flag_trap));
    try {
        (*handler)(m, r);
    } catch (...) {
        // The depth drops on this way out too, or each throwing handler would use up a level for
        // good.
        --m.interrupt_depth;
        throw;
    }
    --m.interrupt_depth;
    m.cpu_flags = r.flags;
}

void interrupt(Machine& m, uint8_t n, Regs& r) {
    refresh_ticks(m);
    call_handler(m, get_vector(m, n), r);
}

} // namespace dos
