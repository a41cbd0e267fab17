// What the routines share: the chunk as bytes, an output area opened and closed under the
// routine contract, and the loops that copy plain stretches, on each way the routines go.
#pragma once

#include "convert/avx2_lanes.h"
#include "convert/lane_loops.h"
#include "convert/lanes.h"
#include "convert/routines.h"
#include "convert/writer.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace convert {

// The bytes of a NUL-terminated chunk, the NUL excluded.
std::span<const std::uint8_t> chunk_bytes(const char* chunk);

// An area of `size` bytes at `out`: one byte is kept back for the NUL. An area of size 0 or
// less has no bytes at all.
area open_area(char* out, std::int16_t size);

// Stores the NUL after the stored bytes and gives the drop count (at most 32767).
std::int16_t close_area(area& out);

// The byte at position i of a stretch, or the NUL that ends it.
inline std::uint8_t byte_at(std::span<const std::uint8_t> text, std::size_t i) {
    return i < text.size() ? text[i] : 0;
}

#if defined(__SSE2__)
// Sixteen bytes of a fold routine's plain stretch (below 0x80, tilde excepted), and of an unfold
// routine's ASCII state (up to a tilde).
struct plain_lanes16 {
    static constexpr std::size_t width = lane_bytes;
    static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        lanes16 v = load16(from);
        store16(to, v);
        return bytes_with_bit7(v) | bytes_equal(v, '~');
    }
};
struct tilde_lanes16 {
    static constexpr std::size_t width = lane_bytes;
    static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        lanes16 v = load16(from);
        store16(to, v);
        return bytes_equal(v, '~');
    }
};
#endif

// Copies the bytes from position i that a fold routine passes through unchanged without a
// second look (below 0x80, tilde excepted); gives the position of the first other byte. On the
// SSE2 and AVX2 ways, sixteen or thirty-two bytes go at once.
template <lanes_path way>
std::size_t copy_plain(std::span<const std::uint8_t> text, std::size_t i, writer& out) {
#if defined(__SSE2__)
    if constexpr (way == lanes_path::sse2)
        i = copy_lanes<false, plain_lanes16>(text, i, out);
#endif
#if defined(KIROS_AVX2)
    if constexpr (way == lanes_path::avx2)
        i = copy_lanes<false, avx2::plain_lanes>(text, i, out);
#endif
    for (; i < text.size() && text[i] < 0x80 && text[i] != '~'; ++i)
        out.put(text[i]);
    return i;
}

// Copies the bytes from position i up to the next tilde, as the ASCII state of an unfold
// routine does; gives the position of that tilde, or the end.
template <lanes_path way>
std::size_t copy_to_tilde(std::span<const std::uint8_t> text, std::size_t i, writer& out) {
#if defined(__SSE2__)
    if constexpr (way == lanes_path::sse2)
        i = copy_lanes<false, tilde_lanes16>(text, i, out);
#endif
#if defined(KIROS_AVX2)
    if constexpr (way == lanes_path::avx2)
        i = copy_lanes<false, avx2::tilde_lanes>(text, i, out);
#endif
    for (; i < text.size() && text[i] != '~'; ++i)
        out.put(text[i]);
    return i;
}

} // namespace convert

namespace convert {

#if defined(KIROS_AVX2)
// The routine built for AVX2 as a whole, everything it calls drawn into it: its lanes then stay
// in the routine's own loop, and the writer's position in a register.
template <class Convert> KIROS_AVX2 __attribute__((flatten)) void convert_avx2(Convert& convert) {
    convert(std::integral_constant<lanes_path, lanes_path::avx2>{});
}
#endif

// Calls `convert(way)` with the way selected, a constant the call is built for each time.
template <class Convert> void on_selected_way(Convert&& convert) {
    switch (selected_lanes_path()) {
    case lanes_path::plain:
        convert(std::integral_constant<lanes_path, lanes_path::plain>{});
        break;
    case lanes_path::sse2:
        convert(std::integral_constant<lanes_path, lanes_path::sse2>{});
        break;
    case lanes_path::avx2:
#if defined(KIROS_AVX2)
        convert_avx2(convert);
#endif
        break;
    }
}

} // namespace convert
