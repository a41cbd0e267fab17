// unfold_hz: HZ back to GB2312, the conversion routine of simpunfold.
//
// In the ASCII state "~{" opens a run and "~~" is one tilde; any other tilde is an ordinary
// byte, and so is the byte after it. In a run the bytes are read two by two: "~}" ends the run,
// any other two bytes are a character and come out with bit 7 set, whatever their values. A run
// that is still open where the chunk ends is left so, and a byte waiting there for its partner
// is paired with the chunk's NUL.
#include "convert/chunk.h"
#include "convert/hz_windows.h"
#include "convert/lanes.h"
#include "convert/routines.h"
#include "convert/unfold.h"

namespace convert {

namespace {

// The unfold_step of HZ.
template <bool lines>
std::size_t step(unfold_state& state, std::uint8_t b, std::uint8_t c, writer& out) {
    if (state.mode == run_mode::ascii) {
        if (c == '{') {
            state.mode = run_mode::gb;
            return 2;
        }
        out.put('~');
        return c == '~' ? 2 : 1;
    }
    if (ends_chunk<lines>(b)) {
        // A line feed pairs with the chunk's NUL; a NUL ends a piece where a pair would begin.
        if (b == '\n')
            out.put('\n' | 0x80, 0x80);
        else
            out.put(0);
        state = {};
        return 1;
    }
    if (b == '~' && c == '}') {
        state.mode = run_mode::ascii;
        return 2;
    }
    out.put(b | 0x80, c | 0x80);
    if (ends_chunk<lines>(c)) {
        if (c == 0)
            out.put(0);
        state = {};
    }
    return 2;
}

#if defined(__SSE2__)
// Sixteen bytes of a run: pairs up to a tilde (or, in a stream of lines, a chunk's end); they
// get bit 7.
template <bool lines> struct run_lanes16 {
    static constexpr std::size_t width = lane_bytes;
    static std::uint32_t copy(const std::uint8_t* from, std::uint8_t* to) {
        lanes16 v = load16(from);
        store16(to, set_bit7(v));
        unsigned stops = bytes_equal(v, '~');
        if (lines)
            stops |= bytes_equal(v, '\n') | bytes_equal(v, 0);
        return stops;
    }
};
#endif

// Writes the characters of a run from position i up to a pair that needs a second look (one
// that begins with a tilde, or holds a chunk end), or up to the last byte, which waits for its
// partner; gives the position reached. Sixteen or thirty-two bytes go at once up to the first
// such byte.
template <bool lines, lanes_path way>
std::size_t copy_run(std::span<const std::uint8_t> text, std::size_t i, run_mode, writer& out) {
    for (;;) {
#if defined(KIROS_AVX2)
        if constexpr (way == lanes_path::avx2)
            i = copy_lanes<true, avx2::hz_run_lanes<lines>>(text, i, out);
#endif
#if defined(__SSE2__)
        if constexpr (way == lanes_path::sse2)
            i = copy_lanes<true, run_lanes16<lines>>(text, i, out);
#endif
        if (i + 1 >= text.size())
            return i;
        std::uint8_t b = text[i], c = text[i + 1];
        if (b == '~' || ends_chunk<lines>(b) || ends_chunk<lines>(c))
            return i;
        out.put(b | 0x80, c | 0x80);
        i += 2;
    }
}

// unfold_feed on the way selected: over a stream of lines, or over a chunk.
template <bool lines>
void feed(unfold_state& state, std::span<const std::uint8_t> bytes, area& out) {
    on_selected_way([&](auto way) {
#if defined(KIROS_AVX2)
        if constexpr (way.value == lanes_path::avx2) {
            unfold_feed<lines, way.value, step<lines>, copy_run<lines, way.value>,
                        avx2::unfold_hz_windows<lines>>(state, bytes, out);
            return;
        }
#endif
        unfold_feed<lines, way.value, step<lines>, copy_run<lines, way.value>>(state, bytes, out);
    });
}

} // namespace

void unfold_hz_stream(unfold_state& state, std::span<const std::uint8_t> bytes, area& out) {
    feed<true>(state, bytes, out);
}

void unfold_hz_end(unfold_state& state, area& out) {
    unfold_end<step<false>>(state, out);
}

std::int16_t unfold_hz(const char* chunk, char* out, std::int16_t size) {
    return unfold_chunk<step<false>>(chunk, out, size, feed<false>);
}

} // namespace convert
