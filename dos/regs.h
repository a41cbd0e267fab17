// The register set an interrupt is issued with and returns: the nine 16-bit registers of a
// real-mode call and the flags word.
#pragma once

#include <cstdint>

namespace dos {

// Holds the register values that travel into an interrupt and back in one object. The caller fills
// a Regs and the handler changes it in place, so results and the carry flag are read from the same
// object. The byte accessors compute halves of the 16-bit words instead of storing them, so a word
// and its halves cannot disagree.
constexpr uint16_t flag_carry = 0x0001;
constexpr uint16_t flag_zero = 0x0040;
constexpr uint16_t flag_trap = 0x0100;
constexpr uint16_t flag_interrupt = 0x0200;
// Bit 1 of the flags word always reads as 1 on an 8086.
constexpr uint16_t flags_reset_value = 0x0002;

struct Regs {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t bp = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
    uint16_t flags = flags_reset_value;

    uint8_t al() const { return lo(ax); }
    uint8_t ah() const { return hi(ax); }
    uint8_t bl() const { return lo(bx); }
    uint8_t bh() const { return hi(bx); }
    uint8_t cl() const { return lo(cx); }
    uint8_t ch() const { return hi(cx); }
    uint8_t dl() const { return lo(dx); }
    uint8_t dh() const { return hi(dx); }
    // The byte setters keep the other half: AX = 4E00h becomes 4EFFh after set_al(0xFF).
    void set_al(uint8_t v) { ax = with_lo(ax, v); }
    void set_ah(uint8_t v) { ax = with_hi(ax, v); }
    void set_bl(uint8_t v) { bx = with_lo(bx, v); }
    void set_bh(uint8_t v) { bx = with_hi(bx, v); }
    void set_cl(uint8_t v) { cx = with_lo(cx, v); }
    void set_ch(uint8_t v) { cx = with_hi(cx, v); }
    void set_dl(uint8_t v) { dx = with_lo(dx, v); }
    void set_dh(uint8_t v) { dx = with_hi(dx, v); }

    bool carry() const { return (flags & flag_carry) != 0; }
    void set_carry(bool on) {
        // Only bit 0 changes. The bitwise operators work in int, hence the cast back to 16 bits.
        flags = static_cast<uint16_t>(on ? flags | flag_carry : flags & ~flag_carry);
    }

  private:
    static uint8_t lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
    static uint8_t hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
    static uint16_t with_lo(uint16_t w, uint8_t v) {
        return static_cast<uint16_t>((w & 0xFF00) | v);
    }
    // With w = 1234h and v = ABh the result is AB34h.
    static uint16_t with_hi(uint16_t w, uint8_t v) {
        return static_cast<uint16_t>((w & 0x00FF) | (v << 8));
    }
};

} // namespace dos
