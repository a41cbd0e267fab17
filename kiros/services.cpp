// The subfunctions of the resident service. Rows and columns count from 0.
#include "services.h"

namespace kiros {

namespace {

std::uint8_t high(std::uint16_t w) {
    return static_cast<std::uint8_t>(w >> 8);
}
std::uint8_t low(std::uint16_t w) {
    return static_cast<std::uint8_t>(w & 0xFF);
}

void advance_cursor(State& s, int row, int col, int width) {
    if (!on_screen(row, col))
        return;
    int next = row * screen_cols + col + width;
    s.cursor_row = static_cast<std::uint8_t>(next / screen_cols);
    s.cursor_col = static_cast<std::uint8_t>(next % screen_cols);
}

} // namespace

bool is_kiros_call(const Regs& r) {
    return r.ax == multiplex_ax;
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
    case fn_put_double: {
        int row = high(r.cx), col = low(r.cx);
        // The code arrives in seven-bit form; the screen holds the GB2312 bytes.
        auto first = static_cast<std::uint8_t>(high(r.dx) | 0x80);
        auto second = static_cast<std::uint8_t>(low(r.dx) | 0x80);
        bool fits = on_screen(row, col + 1);
        put_double(s.screen, row, col, low(r.si), first, second);
        if (fits)
            advance_cursor(s, row, col, 2);
        break;
    }
    case fn_put_single: {
        int row = high(r.cx), col = low(r.cx);
        put_single(s.screen, row, col, high(r.dx), low(r.dx));
        advance_cursor(s, row, col, 1);
        break;
    }
    case fn_clear:
        clear_screen(s.screen);
        s.cursor_row = 0;
        s.cursor_col = 0;
        break;
    case fn_status:
        r.ax = s.chinese ? 1 : 0;
        r.cx = static_cast<std::uint16_t>(s.cursor_row << 8 | s.cursor_col);
        break;
    default:
        break;
    }
}

} // namespace kiros
