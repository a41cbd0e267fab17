// The KIROS call wrappers and string writers of screendemo.
#include "demo/kiros_calls.h"

#include "dos/interrupts.h"

#include <cstdio>

namespace {

constexpr std::uint8_t multiplex_interrupt = 0x2F;
constexpr std::uint16_t kiros_multiplex_ax = 0xE6A7;

// Converts modulo 65536, so a negative value keeps its bit pattern (-1 becomes 0xFFFF) and the
// packing below shifts and masks unsigned values.
std::uint16_t word(std::int16_t v) {
    return static_cast<std::uint16_t>(v);
}
std::uint8_t low_byte(std::int16_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// AX and BX set, the named registers already in r; DS and ES are the program's own.
void kiros_int(std::int16_t func, dos::Regs& r, dos::Machine& m) {
    // AX carries the multiplex number in and the service's answer out, so a caller that wants the
    // result reads r.ax afterwards.
    r.ax = kiros_multiplex_ax;
    r.bx = word(func);
    r.ds = dos::psp_segment;
    r.es = dos::psp_segment;
    dos::interrupt(m, multiplex_interrupt, r);
}

bool high_bit(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

} // namespace

std::int16_t kiros_installed(dos::Machine& m) {
    dos::Regs r;
    r.dx = kiros_signature;
    kiros_int(0, r, m);
    // If nothing changes AX it still holds 0xE6A7, which differs from the signature, so an
    // unanswered interrupt counts as not installed.
    return r.ax == kiros_signature ? 1 : 0;
}

std::int16_t kiros_query(dos::Machine& m) {
    dos::Regs r;
    kiros_int(1, r, m);
    return static_cast<std::int16_t>(r.ax);
}

void kiros_call(std::int16_t func, dos::Machine& m) {
    dos::Regs r;
    kiros_int(func, r, m);
}

void kiros_chinese_on(dos::Machine& m) {
    kiros_call(2, m);
}
void kiros_chinese_off(dos::Machine& m) {
    kiros_call(3, m);
}
void kiros_clear(dos::Machine& m) {
    kiros_call(6, m);
}
void kiros_reset(dos::Machine& m) {
    kiros_call(7, m);
}

void kiros_put_double(std::int16_t row, std::int16_t col, std::int16_t attr, std::int16_t first,
                      std::int16_t second, dos::Machine& m) {
    dos::Regs r;
    // Row goes to CH and column to CL: row 5, column 32 gives 0x0520. The column is ORed in whole,
    // so it has to lie in 0 to 255 to leave the row intact.
    r.cx = static_cast<std::uint16_t>(word(row) << 8 | word(col));
    // The mask removes bit 7 and any sign extension together: 0x32, 0xB2 and the signed char -0x4E
    // (0xFFB2 as a word) all go out as 0x32.
    r.dx = static_cast<std::uint16_t>((word(first) & 0x7F) << 8 | (word(second) & 0x7F));
    r.si = word(attr);
    kiros_int(4, r, m);
}

void kiros_put_single(std::int16_t row, std::int16_t col, std::int16_t attr, std::int16_t ch,
                      dos::Machine& m) {
    dos::Regs r;
    r.set_ch(low_byte(row));
    r.set_cl(low_byte(col));
    r.set_dh(low_byte(attr));
    // A plain char may arrive sign-extended; the low byte of 0xFFC8 is still 0xC8, and bit 7 is
    // kept, unlike in kiros_put_double.
    r.set_dl(low_byte(ch));
    kiros_int(5, r, m);
}

void put_single_string(std::int16_t row, std::int16_t col, std::int16_t attr, const char* s,
                       dos::Machine& m) {
    for (int i = 0; s[i] != 0; ++i)
        kiros_put_single(row, static_cast<std::int16_t>(col + i), attr, s[i], m);
}

void put_double_string(std::int16_t row, std::int16_t col, std::int16_t attr, const char* s,
                       dos::Machine& m) {
    // s[i + 1] is read only when s[i] is not NUL, so it is at worst the terminator, and the step
    // of two cannot jump past it.
    for (int i = 0; s[i] != 0 && s[i + 1] != 0; i += 2) {
        kiros_put_double(row, col, attr, s[i], s[i + 1], m);
        col = static_cast<std::int16_t>(col + 2);
    }
}

void put_mixed_string(std::int16_t row, std::int16_t col, std::int16_t attr, const char* s,
                      dos::Machine& m) {
    int i = 0;
    while (s[i] != 0) {
        // A high byte at the end of s has the terminator as its neighbour, which lacks the high
        // bit, so it takes the single branch.
        if (high_bit(s[i]) && high_bit(s[i + 1])) {
            kiros_put_double(row, col, attr, s[i], s[i + 1], m);
            i += 2;
            col = static_cast<std::int16_t>(col + 2);
        } else {
            kiros_put_single(row, col, attr, s[i], m);
            i += 1;
            col = static_cast<std::int16_t>(col + 1);
        }
    }
}

int screendemo_main(dos::Machine& m) {
    constexpr std::int16_t attr = 0x4E; // yellow on red
    if (kiros_installed(m) == 0) {
        std::fputs("KIROS is not loaded.\n", stdout);
        return 1;
    }
    kiros_call(2, m);
    // A double-line box of code page 437 around the Chinese line.
    put_single_string(4, 31, attr,
                      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                      "\xBB",
                      m);
    // Nine pairs of two columns each fill columns 32 to 49, between the box sides at 31 and 50.
    put_double_string(5, 32, attr, ":C:CQ'O0#,LlLlOrIO", m);
    put_single_string(6, 31, attr,
                      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                      "\xBC",
                      m);
    kiros_put_single(5, 31, attr, 0xBA, m);
    kiros_put_single(5, 50, attr, 0xBA, m);
    put_mixed_string(9, 21, attr,
                     "hello"
                     "\xB2\xE2\xCA\xD4\xD3\xC3"
                     "how are you",
                     m);
    return 0;
}
