// Far data of the program's own in machine memory (segments 1000h up to A000h): the records,
// buffers and strings that it hands to DOS by far pointer. Blocks start on a paragraph at
// offset 0 and come zeroed.
#pragma once

#include "dos/farptr.h"
#include "dos/machine.h"

#include <cstdint>
#include <string_view>

namespace dos {

// A block of `bytes` (at most 65536); throws std::bad_alloc when no room is left.
FarPtr far_alloc(Machine& m, uint32_t bytes);
// Gives a block of far_alloc back; a null or unknown pointer is ignored.
void far_free(Machine& m, FarPtr p);
// A new block holding s and a terminating zero byte.
FarPtr far_string(Machine& m, std::string_view s);

// A far block owned for a scope.
class FarBlock {
  public:
    FarBlock(Machine& m, uint32_t bytes) : m_(m), ptr_(far_alloc(m, bytes)) {}
    FarBlock(Machine& m, std::string_view s) : m_(m), ptr_(far_string(m, s)) {}
    ~FarBlock() { far_free(m_, ptr_); }
    FarBlock(const FarBlock&) = delete;
    FarBlock& operator=(const FarBlock&) = delete;

    FarPtr ptr() const { return ptr_; }

  private:
    Machine& m_;
    FarPtr ptr_;
};

} // namespace dos
