// The subfunctions of the resident service. Rows and columns count from 0.
#include "kiros/services.h"

namespace kiros {

namespace {

std::uint8_t high(std::uint16_t w) {
    return static_cast<std::uint8_t>(w >> 8);
}
std::uint8_t low(std::uint16_t w) {
    return static_cast<std::uint8_t>(w & 0xFF);
}

} // namespace

bool is_kiros_call(const Regs& r) {
    return r.ax == multiplex_ax;
}

bool changes_state(std::uint16_t bx) {
    return bx >= fn_chinese_on && bx <= fn_reset;
}

void serve(Regs& r, State& s) {
    switch (r.bx) {
    case fn_install_check:
        r.ax = installation_signature;
        r.bx = kiros_version;
        break;
    case fn_version:
        r.ax = kiros_version;
        break;
    case fn_chinese_on:
        s.chinese = true;
        break;
    case fn_chinese_off:
        s.chinese = false;
        break;
    case fn_put_double:
        // The code arrives in seven-bit form; the screen holds the GB2312 bytes.
        put_double(s.screen, high(r.cx), low(r.cx), low(r.si),
                   static_cast<std::uint8_t>(high(r.dx) | 0x80),
                   static_cast<std::uint8_t>(low(r.dx) | 0x80));
        break;
    case fn_put_single:
        put_single(s.screen, high(r.cx), low(r.cx), high(r.dx), low(r.dx));
        break;
    case fn_clear:
        clear_screen(s.screen);
        break;
    case fn_reset:
        s = State{};
        break;
    default:
        break;
    }
}

} // namespace kiros
