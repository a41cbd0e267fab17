// An nint86 call on a temporary record in machine memory.
#include "lib/nregs_call.h"

#include "dos/far_heap.h"
#include "dos/memory.h"

#include <array>
#include <cstring>

// Stages the record in a temporary far block, because nint86 takes an address in machine memory,
// then copies the result back to host memory, leaving in unchanged.
NREGS nregs_call(dos::Machine& m, int16_t n, const NREGS& in) {
    const dos::FarBlock rec(m, sizeof(NREGS));
    std::array<uint8_t, sizeof(NREGS)> bytes{};
    std::memcpy(bytes.data(), &in, sizeof in);
    dos::write_bytes(m, rec.ptr(), bytes);
    nint86(m, n, rec.ptr());
    dos::read_bytes(m, rec.ptr(), bytes);
    NREGS out{};
    std::memcpy(&out, bytes.data(), sizeof out);
    return out;
}
