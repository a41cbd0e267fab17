// dfind and dnext: a find call on the caller's record with the caller's DTA put back after.
#include "lib/dosrt.h"

#include "dos/interrupts.h"
#include "dos/memory.h"

#include <array>
#include <cstring>

namespace {

// Runs find first (4Eh) or find next (4Fh) into `info` and restores the DTA.
int16_t find_into(dos::Machine& m, dos::FarPtr info, dos::Regs find) {
    dos::Regs get;
    get.ax = 0x2F00;
    dos::interrupt(m, 0x21, get);
    const dos::FarPtr saved{get.es, get.bx};

    chgdta(m, info);
    dos::interrupt(m, 0x21, find);
    chgdta(m, saved);

    if (find.carry()) {
        m.rtl_error = find.ax;
        return -1;
    }
    return 0;
}

} // namespace

int16_t dfind(dos::Machine& m, dos::FarPtr info, dos::FarPtr name, int16_t attrb) {
    dos::Regs find;
    find.ax = 0x4E00;
    find.cx = static_cast<uint16_t>(attrb);
    find.ds = name.seg;
    find.dx = name.off;
    return find_into(m, info, find);
}

int16_t dnext(dos::Machine& m, dos::FarPtr info) {
    dos::Regs find;
    find.ax = 0x4F00;
    return find_into(m, info, find);
}

FILEINFO read_fileinfo(dos::Machine& m, dos::FarPtr p) {
    std::array<uint8_t, sizeof(FILEINFO)> bytes{};
    dos::read_bytes(m, p, bytes);
    FILEINFO info{};
    std::memcpy(&info, bytes.data(), sizeof info);
    return info;
}
