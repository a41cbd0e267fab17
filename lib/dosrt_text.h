// DOSRT's routines that need no DOS: string lists, date and time texts, the month tables,
// sorting 16-bit integers, decimal conversion and absolute value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Month names, January first.
extern const char* const MON[12];
extern const char* const months[12];

// Points s[0 ...] at the strings of the string list t (zero-terminated strings back to back,
// ended by an empty one), at most max of them, and ends s with a null pointer; s needs room
// for max + 1. The number of strings, or -1 when t holds more than max.
std::int16_t strbpl(const char** s, std::int16_t max, const char* t);

// Longest texts the specified forms can write for any byte values, terminator included. A
// clock record within its ranges needs at most 19 bytes for the date ("September 30, 2099").
constexpr std::size_t stpdate_max_bytes = 20;
constexpr std::size_t stptime_max_bytes = 16;

// Date text of bytes 1-3 of a clock record (years since 1980, month, day) in the form of mode
// 0 ... 7. Writes only when the text and its terminator fit in out; a text that does not fit
// leaves out holding an empty string. Returns the text's length in bytes without the
// terminator, or -1 when nothing is written (a mode outside 0 ... 7, or a month outside
// 1 ... 12 for the modes that name it).
int stpdate_n(std::span<char> out, std::int16_t mode, const std::uint8_t* date);
// The same into a buffer of at least stpdate_max_bytes; returns p.
char* stpdate(char* p, std::int16_t mode, const std::uint8_t* date);

// Time text of bytes 4-7 of a clock record (hour, minute, second, hundredths); every mode
// writes something. Fitting and result as for stpdate_n.
int stptime_n(std::span<char> out, std::int16_t mode, const std::uint8_t* time);
// The same into a buffer of at least stptime_max_bytes; returns p.
char* stptime(char* p, std::int16_t mode, const std::uint8_t* time);

// Sorts the n ints at sa into ascending order. Returns 0.
std::int16_t sqsort(std::int16_t* sa, std::int16_t n);

// The decimal number at the start of s (leading white space, optional sign) cut to its low
// 16 bits, stored at *i and returned.
std::int16_t stcd_i(const char* s, std::int16_t* i);

// Absolute value in 16-bit arithmetic: -32768 stays -32768.
std::int16_t iabs(std::int16_t i);
