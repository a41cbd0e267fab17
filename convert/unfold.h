// What the two unfold routines share: feeding a stream or a chunk through a routine's own two
// steps (copying a run, and acting on a byte that needs the one after it), and ending it.
#pragma once

#include "convert/chunk.h"
#include "convert/routines.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace convert {

// In a stream of lines (`lines`), a line feed or a NUL ends the chunk; in the ASCII state that
// changes nothing (the line feed and the NUL are copied, a waiting tilde is written as it would
// be before any other byte), so only a run has to look for them.
template <bool lines> constexpr bool ends_chunk(std::uint8_t b) {
    return lines && (b == '\n' || b == 0);
}

// Acts on byte b (in the ASCII state always a tilde), which needs the byte c after it; gives
// how many of the two it used up.
using unfold_step = std::size_t (*)(unfold_state& state, std::uint8_t b, std::uint8_t c,
                                    writer& out);

// Writes the pairs of a run of `mode` from position i up to a pair that needs a second look
// (one that begins with a tilde, or holds a chunk end), or up to the last byte, which waits for
// its partner; gives the position reached.
using unfold_run = std::size_t (*)(std::span<const std::uint8_t> text, std::size_t i, run_mode mode,
                                   writer& out);

// Goes on from position i in `mode` as far as it can at once (a routine's own way through long
// stretches of any mix, or nothing); gives the position reached, `mode` the state there.
using unfold_ahead = std::size_t (*)(std::span<const std::uint8_t> text, std::size_t i, writer& out,
                                     run_mode& mode);

inline std::size_t no_ahead(std::span<const std::uint8_t>, std::size_t i, writer&, run_mode&) {
    return i;
}

template <bool lines, lanes_path way, unfold_step step, unfold_run copy_run,
          unfold_ahead ahead = no_ahead>
void unfold_feed(unfold_state& state, std::span<const std::uint8_t> bytes, area& to) {
    writer out(to);
    std::size_t i = 0;
    if (state.held && !bytes.empty()) {
        state.held = false;
        i = step(state, state.first, bytes[0], out) - 1;
    }
    while (i < bytes.size()) {
        i = ahead(bytes, i, out, state.mode);
        i = state.mode == run_mode::ascii ? copy_to_tilde<way>(bytes, i, out)
                                          : copy_run(bytes, i, state.mode, out);
        if (i == bytes.size())
            break;
        // The last byte waits for its partner, unless it ends the chunk where a pair begins.
        bool last = i + 1 == bytes.size();
        if (last && !(state.mode != run_mode::ascii && ends_chunk<lines>(bytes[i]))) {
            state.held = true;
            state.first = bytes[i];
            break;
        }
        i += step(state, bytes[i], byte_at(bytes, i + 1), out);
    }
}

// Ends the stream: a byte still waiting is paired with a NUL.
template <unfold_step step> void unfold_end(unfold_state& state, area& to) {
    if (state.held) {
        writer out(to);
        step(state, state.first, 0, out);
    }
    state = {};
}

// A chunk routine: the chunk as a stream of its own, ended at its NUL; `feed` is unfold_feed
// for chunks, on the way selected.
template <unfold_step step, class Feed>
std::int16_t unfold_chunk(const char* chunk, char* out, std::int16_t size, Feed&& feed) {
    area a = open_area(out, size);
    unfold_state state;
    feed(state, chunk_bytes(chunk), a);
    unfold_end<step>(state, a);
    return close_area(a);
}

} // namespace convert
