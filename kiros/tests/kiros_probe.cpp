// A small program of a KIROS session for the tests that run several programs in one session at
// once. It boots a machine with KIROS on INT 2Fh, as screendemo does, and then:
//
//   kiros_probe fill ROW ROUNDS   writes all 80 cells of ROW, ROUNDS times over (round k with the
//                                 letter 'A' + k % 26), then once more with the digit ROW % 10
//   kiros_probe flip              moves a double-byte character back and forth across the
//                                 record's first 4 KiB boundary until it is killed
//   kiros_probe check COUNT       makes COUNT installation checks; prints how many failed
//
// Status 0 when every call was answered, 1 when KIROS is not there or a check failed, 2 for a
// bad command line.
#include "kiros/resident.h"
#include "kiros/services.h"
#include "kiros/session.h"

#include "dos/interrupts.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

dos::Regs kiros_call(dos::Machine& m, std::uint16_t bx, std::uint16_t cx = 0, std::uint16_t dx = 0,
                     std::uint16_t si = 0) {
    dos::Regs r;
    r.ax = kiros::multiplex_ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.si = si;
    dos::interrupt(m, 0x2F, r);
    return r;
}

bool installed(dos::Machine& m) {
    return kiros_call(m, kiros::fn_install_check, 0, kiros::installation_signature).ax ==
           kiros::installation_signature;
}

void fill_row(dos::Machine& m, int row, std::uint8_t ch) {
    for (int col = 0; col < kiros::screen_cols; ++col)
        kiros_call(m, kiros::fn_put_single, static_cast<std::uint16_t>(row << 8 | col),
                   static_cast<std::uint16_t>(0x4E00 | ch));
}

// The cell whose bytes hold offset 4096 of the record, and the one before it: a character
// written at one and then at the other changes bytes on both sides of the boundary.
constexpr int boundary_cell =
    static_cast<int>((4096 - offsetof(kiros::SessionRecord, cells)) / sizeof(kiros::SessionCell));
static_assert(boundary_cell % kiros::screen_cols > 0 &&
              boundary_cell % kiros::screen_cols < kiros::screen_cols - 1);

[[noreturn]] void flip(dos::Machine& m) {
    const int row = boundary_cell / kiros::screen_cols;
    const int col = boundary_cell % kiros::screen_cols;
    for (int i = 0;; ++i) {
        int at = i % 2 == 0 ? col - 1 : col;
        kiros_call(m, kiros::fn_put_double, static_cast<std::uint16_t>(row << 8 | at), 0x3A43,
                   0x4E); // 好
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string_view what = argc >= 2 ? argv[1] : "";
    dos::Machine m;
    if (!kiros::load_kiros(m) || !installed(m)) {
        std::puts("KIROS is not loaded.");
        return 1;
    }
    if (what == "fill" && argc == 4) {
        int row = std::atoi(argv[2]), rounds = std::atoi(argv[3]);
        for (int k = 0; k < rounds; ++k)
            fill_row(m, row, static_cast<std::uint8_t>('A' + k % 26));
        fill_row(m, row, static_cast<std::uint8_t>('0' + row % 10));
        return 0;
    }
    if (what == "flip" && argc == 2)
        flip(m);
    if (what == "check" && argc == 3) {
        long count = std::atol(argv[2]), failed = 0;
        for (long i = 0; i < count; ++i)
            failed += installed(m) ? 0 : 1;
        std::printf("%ld of %ld installation checks failed\n", failed, count);
        return failed == 0 ? 0 : 1;
    }
    std::fputs("usage: kiros_probe fill ROW ROUNDS | flip | check COUNT\n", stderr);
    return 2;
}
