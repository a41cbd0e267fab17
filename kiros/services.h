// KIROS's resident services on the multiplex interrupt (AX = E6A7h, subfunction in BX),
// as pure functions over a register record and the session's state.
#pragma once

#include "kiros/screen.h"

#include <cstdint>

namespace kiros {

constexpr std::uint16_t multiplex_ax = 0xE6A7;
// Returned in AX by the installation check. An unanswered multiplex call leaves AX at
// E6A7h, so the signature must differ from it.
constexpr std::uint16_t installation_signature = 0x4B52; // "KR"
constexpr std::uint16_t kiros_version = 0x0100;          // 1.00

enum Subfunction : std::uint16_t {
    fn_install_check = 0, // AX = signature, BX = version
    fn_version = 1,       // AX = version
    fn_chinese_on = 2,    // enter Chinese mode: double-byte cells show as GB2312
    fn_chinese_off = 3,   // leave it: every cell shows as its code page 437 byte
    fn_put_double = 4,    // CH row, CL column, DH/DL seven-bit code, SI attribute
    fn_put_single = 5,    // CH row, CL column, DH attribute, DL character
    fn_clear = 6,         // blank the screen
    fn_reset = 7,         // blank the screen and leave Chinese mode: a fresh session
};

struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

struct State {
    Screen screen;
    bool chinese = false;
};

bool is_kiros_call(const Regs& r);

// Whether the subfunction may change the state (the others only answer in registers).
bool changes_state(std::uint16_t bx);

// Serves one KIROS call (is_kiros_call holds). An unknown subfunction changes nothing.
void serve(Regs& r, State& s);

} // namespace kiros
