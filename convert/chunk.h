// What the routines share: the chunk as bytes, an output area opened and closed under the
// routine contract, and a writer that stores into an area.
#pragma once

#include "lanes.h"
#include "routines.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace convert {

// The bytes of a NUL-terminated chunk, the NUL excluded.
std::span<const std::uint8_t> chunk_bytes(const char* chunk);

// An area of `size` bytes at `out`: one byte is kept back for the NUL. An area of size 0 or
// less has no bytes at all.
area open_area(char* out, std::int16_t size);

// Stores the NUL after the stored bytes and gives the drop count (at most 32767).
std::int16_t close_area(area& out);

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

// The byte at position i of a stretch, or the NUL that ends it.
inline std::uint8_t byte_at(std::span<const std::uint8_t> text, std::size_t i) {
    return i < text.size() ? text[i] : 0;
}

#if defined(__SSE2__)
// Stores sixteen bytes at a time from position i while there is room for them: `stops` marks
// the bytes of the sixteen that the caller has to look at itself, `map` gives what is stored
// for them. With `pairs` a stop is taken at the beginning of its pair. Gives the position of
// the first stop, or where fewer than sixteen bytes or less room remain.
template <bool pairs, class Stops, class Map>
std::size_t copy_lanes(std::span<const std::uint8_t> text, std::size_t i, writer& out, Stops stops,
                       Map map) {
    while (i + lane_bytes <= text.size()) {
        std::uint8_t* to = out.reserve(lane_bytes);
        if (to == nullptr)
            break;
        lanes16 v = load16(text.data() + i);
        unsigned marked = stops(v);
        store16(to, map(v));
        if (marked != 0) {
            std::size_t taken = pairs ? first_lane(marked) & ~std::size_t{1} : first_lane(marked);
            out.advance(taken);
            return i + taken;
        }
        out.advance(lane_bytes);
        i += lane_bytes;
    }
    return i;
}
#endif

// Copies the bytes from position i that a fold routine passes through unchanged without a
// second look (below 0x80, tilde excepted); gives the position of the first other byte. With
// `lanes`, sixteen bytes go at once.
template <bool lanes>
std::size_t copy_plain(std::span<const std::uint8_t> text, std::size_t i, writer& out) {
#if defined(__SSE2__)
    if constexpr (lanes)
        i = copy_lanes<false>(
            text, i, out, [](lanes16 v) { return bytes_with_bit7(v) | bytes_equal(v, '~'); },
            [](lanes16 v) { return v; });
#endif
    for (; i < text.size() && text[i] < 0x80 && text[i] != '~'; ++i)
        out.put(text[i]);
    return i;
}

// Copies the bytes from position i up to the next tilde, as the ASCII state of an unfold
// routine does; gives the position of that tilde, or the end.
template <bool lanes>
std::size_t copy_to_tilde(std::span<const std::uint8_t> text, std::size_t i, writer& out) {
#if defined(__SSE2__)
    if constexpr (lanes)
        i = copy_lanes<false>(
            text, i, out, [](lanes16 v) { return bytes_equal(v, '~'); },
            [](lanes16 v) { return v; });
#endif
    for (; i < text.size() && text[i] != '~'; ++i)
        out.put(text[i]);
    return i;
}

} // namespace convert
