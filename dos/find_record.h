// The 43-byte record that find first (4Eh) and find next (4Fh) write into the DTA. Bytes 0-20
// are the whole search state: find next continues from them alone, so a copy of the record
// continues the same search, and any number of other searches may run in between.
//   0      drive, 1 = A:
//   1-11   the pattern, name and extension blank-padded, ? for any character
//   12     search attribute
//   13-15  number of the directory's entry list on that drive (dos/drive.h)
//   16-18  place in that list to look at next
//   19-20  check word over bytes 0-18 and the drive's mount: a record the program damaged, or
//          one from before the drive was mounted again, fails with error 18
#pragma once

#include <cstdint>

namespace dos::find_record {

constexpr uint32_t size_bytes = 43;
constexpr uint32_t state_bytes = 21;

constexpr uint32_t state_drive = 0;
constexpr uint32_t state_pattern = 1;
constexpr uint32_t state_attr = 12;
constexpr uint32_t state_dir = 13;
constexpr uint32_t state_position = 16;
constexpr uint32_t state_check = 19;
// Directory numbers and places are 24 bits wide.
constexpr uint32_t state_field_limit = 0x1000000;

constexpr uint32_t attr = 21;
constexpr uint32_t time = 22; // time word, then date word
constexpr uint32_t date = 24;
constexpr uint32_t size = 26;
constexpr uint32_t name = 30;
constexpr uint32_t name_bytes = 13;

} // namespace dos::find_record
