// The writer through which a routine stores into an output area under the storing rule.
#pragma once

#include "convert/routines.h"

#include <cstddef>
#include <cstdint>

namespace convert {

// Stores into an area under its storing rule while a routine runs, and hands the count of
// stored and dropped bytes back to the area when the routine is done. Being a local object of
// the routine, its position stays in a register instead of being reloaded at every byte.
class writer {
  public:
    explicit writer(area& to) : to_(to), at_(to.bytes + to.stored), end_(to.bytes + to.room) {}
    ~writer() {
        to_.stored = static_cast<std::size_t>(at_ - to_.bytes);
        to_.dropped += dropped_;
    }
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;

    void put(std::uint8_t b) {
        if (at_ != end_)
            *at_++ = b;
        else
            ++dropped_;
    }
    void put(std::uint8_t b, std::uint8_t c) {
        if (end_ - at_ >= 2) {
            at_[0] = b;
            at_[1] = c;
            at_ += 2;
        } else {
            put(b);
            put(c);
        }
    }
    // Where the next `n` bytes go when there is room for them all, for a routine to store them
    // itself and then move on with advance(); nullptr when there is not. A routine may store
    // all `n` and advance by fewer: the bytes after are written over by what comes next.
    std::uint8_t* reserve(std::size_t n) {
        return static_cast<std::size_t>(end_ - at_) >= n ? at_ : nullptr;
    }
    void advance(std::size_t n) { at_ += n; }

  private:
    area& to_;
    std::uint8_t* at_;
    std::uint8_t* end_;
    std::size_t dropped_ = 0;
};

} // namespace convert
