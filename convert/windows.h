// The routines' AVX2 way through text of any mix, sixty-four bytes (a window) at a time, and what
// its forms (big5_windows.h, hz_windows.h) share: masks of sixty-four bytes, bit k for byte k,
// and escapes stored as 16-bit words.
//
// The windows lie one after the other, wherever the runs and words of the text begin and end:
// what a window holds (tildes, bytes that begin a character, ...) is found from its bytes' masks
// before the window before it is written, and so never waits for it. Within a window the routine
// goes from one place where something changes to the next (a run's start, end or change of
// plane, a tilde, a byte that begins no character), found in the masks, and stores each stretch
// between two such places at once, converted. A way that went from place to place without
// windows, each place found from the bytes after the one before, measured a quarter slower:
// every step waited for the one before it.
#pragma once

#include "convert/avx2_lanes.h"
#include "convert/writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(KIROS_AVX2)

namespace convert::avx2 {

// Bytes from `from` to `to`.
KIROS_AVX2 inline std::uint32_t bytes_between(__m256i v, std::uint8_t from, std::uint8_t to) {
    __m256i clamped = _mm256_min_epu8(_mm256_max_epu8(v, splat(from)), splat(to));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(clamped, v)));
}

// Bytes from `from` on.
KIROS_AVX2 inline std::uint32_t bytes_from(__m256i v, std::uint8_t from) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, splat(from)), v)));
}

KIROS_AVX2 inline std::uint64_t both_halves(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::uint64_t>(low) | static_cast<std::uint64_t>(high) << 32;
}

// Two bytes, stored as one 16-bit word.
constexpr std::uint16_t two(char a, char b) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b)
                                                                         << 8);
}
KIROS_AVX2 inline void store2(std::uint8_t* at, std::uint16_t bytes) {
    std::memcpy(at, &bytes, 2);
}

constexpr std::size_t window = 64;
constexpr std::uint64_t even_bits = 0x5555555555555555;

// The bytes of a window from byte `from` on.
constexpr std::uint64_t from_byte(std::size_t from) {
    return ~std::uint64_t{0} << from;
}

// What a routine makes of the place where a stretch stops: how many bytes of the text it takes
// there, how many it writes there (stored at the place's position in the output, or there
// already: outside a run the stretch is stored as it is, the byte at the stop included), and
// whether the windows go on (a place the routine's own steps have to take).
struct at_stop {
    std::size_t taken = 0;
    std::size_t written = 0;
    bool goes_on = true;
};

// One stretch of a window from byte `from` (outside a run or in one), and the place where it
// stops; gives false, with `from` at that place, when the form cannot take it.
template <bool run, class Form>
KIROS_AVX2 inline bool step(const Form& form, const typename Form::window& w,
                            const std::uint8_t* at, std::size_t& from, unsigned& state, writer& out,
                            std::uint8_t* to) {
    std::uint64_t stops = Form::template stops<run>(w, state) & from_byte(from);
    std::size_t end = window;
    if (run) {
        // A run's pairs begin at bytes of the parity of its first; the last may end in the next
        // window.
        stops &= even_bits << (from & 1);
        end += from & 1;
    }
    std::size_t k = stops == 0 ? end : static_cast<std::size_t>(__builtin_ctzll(stops));
    store32(to, form.template convert<run>(load32(at + from), state));
    store32(to + lane_bytes, form.template convert<run>(load32(at + from + lane_bytes), state));
    std::size_t length = k - from;
    if (k >= window) {
        out.advance(length);
        from = k;
        return true;
    }
    at_stop place = Form::template stop<run>(w, at, k, state, to + length);
    if (!place.goes_on) {
        out.advance(length);
        from = k;
        return false;
    }
    out.advance(length + place.written);
    from = k + place.taken;
    return true;
}

// Goes through the text from position i in `state` (0 outside a run, else the run's plane) while
// two windows, the byte after them and room for what a window converts to are there, up to a
// place that the form cannot take; gives the position reached, `state` the state there. A
// `Form` gives
//   - `window` and `look(at)`: what it looks at in the sixty-four bytes at `at` (and the byte
//     after them);
//   - `stops<run>(w, state)`: the bytes that stop a stretch; in a run, the bytes that begin no
//     pair of it, looked at only where its pairs begin (at the parity of the run's first byte);
//   - `convert<run>(v, state)`: thirty-two bytes as they go out in the state;
//   - `stop<run>(w, at, k, state, to)`: what it makes of byte k of the window at `at`, where a
//     stretch stops, writing at `to` and changing the state.
// (`run` is whether the state is a run's.)
template <class Form>
KIROS_AVX2 inline std::size_t through_windows(const Form& form, std::span<const std::uint8_t> text,
                                              std::size_t i, writer& out, unsigned& state) {
    const std::uint8_t* bytes = text.data();
    if (i + 2 * window >= text.size())
        return i;
    constexpr std::size_t room = window + 8;
    std::size_t from = 0; // in the window: the first byte not yet taken
    typename Form::window next = Form::look(bytes + i);
    for (; i + 2 * window < text.size(); i += window, from -= window) {
        const typename Form::window w = next;
        next = Form::look(bytes + i + window);
        const std::uint8_t* at = bytes + i;
        while (from < window) {
            std::uint8_t* to = out.reserve(room);
            if (to == nullptr)
                return i + from;
            bool goes_on = state == 0 ? step<false>(form, w, at, from, state, out, to)
                                      : step<true>(form, w, at, from, state, out, to);
            if (!goes_on)
                return i + from;
        }
    }
    return i + from;
}

} // namespace convert::avx2

#endif
