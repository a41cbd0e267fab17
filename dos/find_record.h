// The 43-byte record that find first (4Eh) and find next (4Fh) write into the DTA. Bytes 0-20
// are the search state: find next continues from them alone, so a copy of the record continues
// the same search.
//   0      drive, 1 = A:
//   1-11   the pattern, name and extension blank-padded, ? for any character
//   12     search attribute
//   13-14  position: how many matches were handed out
//   15-16  slot in the machine's search table
//   17-20  generation of that slot when the search began (a stale copy fails with error 18)
#pragma once

#include <cstdint>

namespace dos::find_record {

constexpr uint32_t size_bytes = 43;
constexpr uint32_t state_bytes = 21;

constexpr uint32_t state_drive = 0;
constexpr uint32_t state_pattern = 1;
constexpr uint32_t state_attr = 12;
constexpr uint32_t state_position = 13;
constexpr uint32_t state_slot = 15;
constexpr uint32_t state_generation = 17;

constexpr uint32_t attr = 21;
constexpr uint32_t time = 22; // time word, then date word
constexpr uint32_t date = 24;
constexpr uint32_t size = 26;
constexpr uint32_t name = 30;
constexpr uint32_t name_bytes = 13;

} // namespace dos::find_record
