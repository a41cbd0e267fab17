// KIROS's screen services as screendemo calls them: thin wrappers, one per subfunction, each
// one INT 2Fh (AX = E6A7h, subfunction in BX) through the machine's general interrupt call,
// and the string writers built on them, each on the machine its caller booted.
#pragma once

#include "dos/machine.h"

#include <cstdint>

// Sent in DX with the installation check; a resident KIROS answers with it in AX.
constexpr std::uint16_t kiros_signature = 0x4B52;

std::int16_t kiros_installed(dos::Machine& m);
std::int16_t kiros_query(dos::Machine& m);
void kiros_call(std::int16_t func, dos::Machine& m);

// The subfunctions without arguments.
void kiros_chinese_on(dos::Machine& m);  // 2
void kiros_chinese_off(dos::Machine& m); // 3
void kiros_clear(dos::Machine& m);       // 6
void kiros_reset(dos::Machine& m);       // 7

void kiros_put_double(std::int16_t row, std::int16_t col, std::int16_t attr, std::int16_t first,
                      std::int16_t second, dos::Machine& m);
void kiros_put_single(std::int16_t row, std::int16_t col, std::int16_t attr, std::int16_t ch,
                      dos::Machine& m);

// Each byte of s one single-byte character.
void put_single_string(std::int16_t row, std::int16_t col, std::int16_t attr, const char* s,
                       dos::Machine& m);
// s in seven-bit double-byte form; a lone last byte is not written.
void put_double_string(std::int16_t row, std::int16_t col, std::int16_t attr, const char* s,
                       dos::Machine& m);
// s mixing ASCII and 8-bit GB2312; a high byte not followed by another is written alone.
void put_mixed_string(std::int16_t row, std::int16_t col, std::int16_t attr, const char* s,
                      dos::Machine& m);

// The demo: the installation check, then the framed line and the mixed line. 0 when drawn,
// 1 (after "KIROS is not loaded.\n" on standard output) when KIROS is not resident.
int screendemo_main(dos::Machine& m);
