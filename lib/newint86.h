// NEWINT86: the general software-interrupt call of the utility library.
#pragma once

#include "dos/farptr.h"
#include "dos/machine.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The register block of nint86, 20 bytes in this order.
struct NREGS {
    int16_t ax;
    int16_t bx;
    int16_t cx;
    int16_t dx;
    int16_t si;
    int16_t di;
    int16_t bp;
    int16_t ds;
    int16_t es;
    int16_t flags; // after the call; bit 0 is the carry flag
};
// Records are copied to and from machine memory as they lie in host memory.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(NREGS) == 20);
static_assert(offsetof(NREGS, ax) == 0 && offsetof(NREGS, bx) == 2 && offsetof(NREGS, cx) == 4 &&
              offsetof(NREGS, dx) == 6 && offsetof(NREGS, si) == 8 && offsetof(NREGS, di) == 10 &&
              offsetof(NREGS, bp) == 12 && offsetof(NREGS, ds) == 14 && offsetof(NREGS, es) == 16 &&
              offsetof(NREGS, flags) == 18);

// Issues interrupt n (its low 8 bits) on machine m with the nine registers of the NREGS at r
// (in m's memory) and writes all nine and the flags word back there. Maskable interrupts are
// off from entry until the interrupt has been issued and on again afterwards.
void nint86(dos::Machine& m, int16_t n, dos::FarPtr r);
