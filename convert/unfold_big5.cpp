// unfold_big5: the seven-bit Big5 form back to Big5, the conversion routine of tradunfold.
//
// In the ASCII state "~>" and "~<" open a run of plane 1 or plane 2 and "~~" is one tilde; any
// other tilde is an ordinary byte, and so is the byte after it. In a run the bytes are read two
// by two: "~}" ends the run and the other plane's escape changes plane; any other two bytes are
// a pair of the plane and are turned back into a Big5 character, whatever their values. A run
// that is still open where the chunk ends is left so, and a byte waiting there for its partner
// is paired with the chunk's NUL.
#include "convert/big5_lanes.h"
#include "convert/big5_planes.h"
#include "convert/big5_windows.h"
#include "convert/chunk.h"
#include "convert/routines.h"
#include "convert/unfold.h"

namespace convert {

namespace {

void put_big5(run_mode plane, std::uint8_t b, std::uint8_t c, writer& out) {
    std::int16_t first = b, second = c;
    if (plane == run_mode::plane1)
        plane1_to_big5(first, second);
    else
        plane2_to_big5(first, second);
    out.put(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
}

// The unfold_step of the seven-bit Big5 form.
template <bool lines>
std::size_t step(unfold_state& state, std::uint8_t b, std::uint8_t c, writer& out) {
    if (state.mode == run_mode::ascii) {
        if (c == '>' || c == '<') {
            state.mode = c == '>' ? run_mode::plane1 : run_mode::plane2;
            return 2;
        }
        out.put('~');
        return c == '~' ? 2 : 1;
    }
    if (ends_chunk<lines>(b)) {
        // A line feed pairs with the chunk's NUL; a NUL ends a piece where a pair would begin.
        if (b == '\n')
            put_big5(state.mode, b, 0, out);
        else
            out.put(0);
        state = {};
        return 1;
    }
    if (b == '~') {
        if (c == '}') {
            state.mode = run_mode::ascii;
            return 2;
        }
        if (state.mode == run_mode::plane1 && c == '<') {
            state.mode = run_mode::plane2;
            return 2;
        }
        if (state.mode == run_mode::plane2 && c == '>') {
            state.mode = run_mode::plane1;
            return 2;
        }
    }
    put_big5(state.mode, b, c, out);
    if (ends_chunk<lines>(c)) {
        if (c == 0)
            out.put(0);
        state = {};
    }
    return 2;
}

// Writes the pairs of a run of `plane` from position i up to a pair that needs a second look
// (one that begins with a tilde, or holds a chunk end), or up to the last byte, which waits for
// its partner; gives the position reached. Pairs go up to eight at a time.
template <bool lines, lanes_path way>
std::size_t copy_run(std::span<const std::uint8_t> text, std::size_t i, run_mode plane,
                     writer& out) {
    std::int16_t base = plane == run_mode::plane1 ? plane1_base : plane2_base;
    for (;;) {
        i = copy_pair_lanes<way>(text, i, out, base, unfold_pairs);
        if (i + 1 >= text.size())
            return i;
        std::uint8_t b = text[i], c = text[i + 1];
        if (b == '~' || ends_chunk<lines>(b) || ends_chunk<lines>(c))
            return i;
        put_big5(plane, b, c, out);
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
                        avx2::unfold_big5_windows>(state, bytes, out);
            return;
        }
#endif
        unfold_feed<lines, way.value, step<lines>, copy_run<lines, way.value>>(state, bytes, out);
    });
}

} // namespace

void unfold_big5_stream(unfold_state& state, std::span<const std::uint8_t> bytes, area& out) {
    feed<true>(state, bytes, out);
}

void unfold_big5_end(unfold_state& state, area& out) {
    unfold_end<step<false>>(state, out);
}

std::int16_t unfold_big5(const char* chunk, char* out, std::int16_t size) {
    return unfold_chunk<step<false>>(chunk, out, size, feed<false>);
}

} // namespace convert
