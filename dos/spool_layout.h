// Byte layouts of the print spooler's multiplex interface (INT 2Fh, AH = 01h).
//   submit packet (AX = 0101h, DS:DX):  0 level (always 0), 1-4 far pointer to the file's name
//   queue (AX = 0104h, DS:SI):          64-byte slots holding full names; an empty slot ends it
#pragma once

#include <cstdint>

namespace dos::spool {

constexpr uint32_t packet_bytes = 5;
constexpr uint32_t packet_level = 0;
constexpr uint32_t packet_fname = 1;

constexpr uint32_t slot_bytes = 64;
// Files the queue holds at once; one more slot stays empty to end it.
constexpr uint32_t queue_files = 10;
constexpr uint32_t queue_bytes = (queue_files + 1) * slot_bytes;

struct Slot {
    char name[slot_bytes];
};
static_assert(sizeof(Slot) == slot_bytes);

} // namespace dos::spool
