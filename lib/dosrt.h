// DOSRT: file lookup through DOS find first / find next.
#pragma once

#include "dos/farptr.h"
#include "dos/find_record.h"
#include "dos/machine.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

// The find record DOS writes into the DTA, 43 bytes.
struct [[gnu::packed]] FILEINFO {
    uint8_t resv[21]; // DOS's search state: leave it alone between dfind and dnext
    uint8_t attr;     // attribute of the entry found
    int32_t time;     // low word: DOS time, high word: DOS date
    int32_t size;     // bytes
    char name[13];    // "NAME.EXT" and a zero byte
};
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(FILEINFO) == dos::find_record::size_bytes);
static_assert(offsetof(FILEINFO, resv) == 0 &&
              sizeof(FILEINFO::resv) == dos::find_record::state_bytes);
static_assert(offsetof(FILEINFO, attr) == dos::find_record::attr);
static_assert(offsetof(FILEINFO, time) == dos::find_record::time);
static_assert(offsetof(FILEINFO, size) == dos::find_record::size);
static_assert(offsetof(FILEINFO, name) == dos::find_record::name &&
              sizeof(FILEINFO::name) == dos::find_record::name_bytes);

// Finds the first entry matching the path at `name` (wildcards * and ? allowed in its last
// part) with search attribute `attrb`, into the FILEINFO at `info`. 0 when found; -1 when not
// (the DOS error is left in m.rtl_error). The DTA is the caller's again afterwards.
int16_t dfind(dos::Machine& m, dos::FarPtr info, dos::FarPtr name, int16_t attrb);
// The next match of the search that filled `info`: 0, or -1 when there are no more.
int16_t dnext(dos::Machine& m, dos::FarPtr info);

// The FILEINFO at p, copied out of machine memory.
FILEINFO read_fileinfo(dos::Machine& m, dos::FarPtr p);

// ---- Date and time texts, handlers, sorting, lists, conversions.

// Month names, January first.
extern const char* const MON[12];
extern const char* const months[12];

// Points s[0 ...] at the strings of the string list t (zero-terminated strings back to back,
// ended by an empty one), at most max of them, and ends s with a null pointer; s needs room
// for max + 1. The number of strings, or -1 when t holds more than max.
int16_t strbpl(const char** s, int16_t max, const char* t);

// Longest texts the specified forms can write for any byte values, terminator included. A
// clock record within its ranges needs at most 19 bytes for the date ("September 30, 2099").
constexpr size_t stpdate_max_bytes = 20;
constexpr size_t stptime_max_bytes = 16;

// Date text of bytes 1-3 of a clock record (years since 1980, month, day) in the form of mode
// 0 ... 7. Writes only when the text and its terminator fit in out; a text that does not fit
// leaves out holding an empty string. Returns, like snprintf, the text's length in bytes
// without the terminator, so a result at or above out.size() means it did not fit; -1 when
// there is no text (a mode outside 0 ... 7, or a month outside 1 ... 12 for the modes that
// name it), out then untouched.
int stpdate_n(std::span<char> out, int16_t mode, const uint8_t* date);
// The same into a buffer of at least stpdate_max_bytes; returns p.
char* stpdate(char* p, int16_t mode, const uint8_t* date);

// Time text of bytes 4-7 of a clock record (hour, minute, second, hundredths); every mode
// writes something. Fitting and result as for stpdate_n.
int stptime_n(std::span<char> out, int16_t mode, const uint8_t* time);
// The same into a buffer of at least stptime_max_bytes; returns p.
char* stptime(char* p, int16_t mode, const uint8_t* time);

// Sorts the n ints at sa into ascending order. Returns 0.
int16_t sqsort(int16_t* sa, int16_t n);

// The decimal number at the start of s (leading white space, optional sign) cut to its low
// 16 bits, stored at *i and returned.
int16_t stcd_i(const char* s, int16_t* i);

// Absolute value in 16-bit arithmetic: -32768 stays -32768.
int16_t iabs(int16_t i);

// Sets (action non-zero) or removes (0) the critical-error handler int_24 on INT 24h; removing
// puts back the vector found when it was set. Any number of calls keep one int_24 in m; the
// module state (dosrt_internal.h) is m's own. Returns 0.
int16_t onerror(dos::Machine& m, int16_t action);

// From now on Ctrl-Break calls func (null: a break does nothing): a non-zero result ends the
// program at once with exit status 0, 0 lets it go on. It may be called again at any time; the
// last function given is called, and m keeps one break handler however often. Returns 0.
int16_t onbreak(dos::Machine& m, int16_t (*func)());

// Sets the DTA through DOS function 1Ah. Returns 0.
int16_t chgdta(dos::Machine& m, dos::FarPtr dta);

// Fills the 8-byte clock record k: day of the week, year - 1980, month, day, hour, minute,
// second, hundredths. Returns 0.
int16_t getclk(dos::Machine& m, uint8_t* k);

// The names matching filespec with search attribute attrb, as a string list in output (size
// bytes; the list uses at most size - 1 of them and ends early when the next name would not
// fit). The number of names stored.
int16_t getfnl(dos::Machine& m, dos::FarPtr filespec, char* output, int16_t size, int16_t attrb);
