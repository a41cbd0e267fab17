// nint86: load all nine registers from the record, issue the interrupt, store them and the flags.
#include "lib/newint86.h"

#include "dos/interrupts.h"
#include "dos/memory.h"

#include <array>
#include <cstring>

// Copies the record at r out of machine memory into a register set, issues the interrupt, and
// writes the results over the same record. The interrupt flag is cleared before the record is read
// and set again only after the results are stored.
void nint86(dos::Machine& m, int16_t n, dos::FarPtr r) {
    m.cpu_flags = static_cast<uint16_t>(m.cpu_flags & ~dos::flag_interrupt); // CLI

    std::array<uint8_t, sizeof(NREGS)> bytes{};
    dos::read_bytes(m, r, bytes);
    NREGS rec{};
    std::memcpy(&rec, bytes.data(), sizeof rec);

    dos::Regs regs;
    regs.ax = static_cast<uint16_t>(rec.ax);
    regs.bx = static_cast<uint16_t>(rec.bx);
    regs.cx = static_cast<uint16_t>(rec.cx);
    regs.dx = static_cast<uint16_t>(rec.dx);
    regs.si = static_cast<uint16_t>(rec.si);
    regs.di = static_cast<uint16_t>(rec.di);
    regs.bp = static_cast<uint16_t>(rec.bp);
    regs.ds = static_cast<uint16_t>(rec.ds);
    regs.es = static_cast<uint16_t>(rec.es);
    regs.flags = m.cpu_flags; // the record's flags are not loaded
    dos::interrupt(m, static_cast<uint8_t>(n & 0xFF), regs);

    rec.ax = static_cast<int16_t>(regs.ax);
    rec.bx = static_cast<int16_t>(regs.bx);
    rec.cx = static_cast<int16_t>(regs.cx);
    rec.dx = static_cast<int16_t>(regs.dx);
    rec.si = static_cast<int16_t>(regs.si);
    rec.di = static_cast<int16_t>(regs.di);
    rec.bp = static_cast<int16_t>(regs.bp);
    rec.ds = static_cast<int16_t>(regs.ds);
    rec.es = static_cast<int16_t>(regs.es);
    // The caller learns the handler's flags, carry included, from the record; this function does
    // not copy them into m.cpu_flags.
    rec.flags = static_cast<int16_t>(regs.flags);
    std::memcpy(bytes.data(), &rec, sizeof rec);
    dos::write_bytes(m, r, bytes);

    // The flag is set whatever it was on entry, so a caller that had interrupts off gets them back
    // on.
    m.cpu_flags = static_cast<uint16_t>(m.cpu_flags | dos::flag_interrupt); // STI
}
