// The conversion routines of the four converters, all under one contract.
//
// A routine converts one chunk of text. The chunk is a NUL-terminated byte string, read only.
// The routine starts in its ASCII state and keeps nothing from one call to the next, so every
// chunk is converted on its own. It writes into an output area of `size` bytes, under the
// storing rule: each byte it produces is stored while fewer than size - 1 bytes are stored, and
// is counted instead once that many are (storing then stops for good, possibly inside an escape
// or a double-byte character). A NUL follows the stored bytes. The result is the drop count, the
// bytes produced but not stored: 0 when everything fitted. An area of size 0 or less receives
// nothing, not even the NUL.
//
// A fold routine writes an 8-bit text in a 7-bit form: runs of double-byte characters between
// tilde escapes, and every tilde outside a run doubled. It closes a run before the end of its
// chunk, so the chunk's folded form begins and ends in the ASCII state. An unfold routine reads
// the 7-bit form back and never produces more bytes than it reads, the chunk's NUL included.
//
// Besides the chunk routines, each routine is offered on spans, the way the converter shell
// drives it over large blocks: a fold routine on a stretch of text, an unfold routine on a stream
// of lines fed in slices of any size.
//
// Each routine goes one of several ways, all giving the same bytes: byte by byte (plain), sixteen
// bytes at a time (SSE2), or thirty-two (AVX2). The fastest way the processor offers is taken
// unless another is selected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace convert {

enum class lanes_path : std::uint8_t { plain, sse2, avx2 };

// The ways this build and this processor offer, plain first, the fastest last.
std::span<const lanes_path> available_lanes_paths();
lanes_path best_lanes_path();
// The way the routines go from now on; false (and nothing changes) when it is not offered.
bool select_lanes_path(lanes_path path);
lanes_path selected_lanes_path();

// An output area: where bytes go, how many may be stored there, and how many a routine stored
// and how many it counted as dropped under the storing rule.
struct area {
    std::uint8_t* bytes = nullptr;
    std::size_t room = 0;
    std::size_t stored = 0;
    std::size_t dropped = 0;
};

// Big5 to the seven-bit Big5 form (tradfold) and back (tradunfold).
std::int16_t fold_big5(const char* chunk, char* out, std::int16_t size);
std::int16_t unfold_big5(const char* chunk, char* out, std::int16_t size);

// GB2312 to HZ (simpfold) and back (simpunfold).
std::int16_t fold_gb(const char* chunk, char* out, std::int16_t size);
std::int16_t unfold_hz(const char* chunk, char* out, std::int16_t size);

// The fold routines on a stretch of text, the byte after its last taken as the chunk's NUL.
// Folding is the same whether a stretch is cut at its line feeds or not (a line feed begins no
// pair, and a run is closed before it), and a NUL in the stretch is copied as a byte that begins
// no pair would be, which is what converting the text between NULs on its own and copying the
// NULs gives. So a stretch of whole chunks folds at once, and the chunk routines are these
// routines on a stretch that ends at the chunk's NUL.
void fold_big5_text(std::span<const std::uint8_t> text, area& out);
void fold_gb_text(std::span<const std::uint8_t> text, area& out);

// The most bytes a fold routine writes for `bytes` bytes of text: a byte costs at most the
// closing escape of a run and itself doubled, a character at most its opening escape and its
// pair, and the last run's closing escape follows. (A chunk of 254 bytes folds to 678 bytes at
// most: 84 times a character and a tilde, then one more character.)
constexpr std::size_t fold_room(std::size_t bytes) {
    return 4 * bytes + 2;
}

// The state of the 7-bit text at a point: outside any run, or in a run of GB2312 characters or
// of either Big5 plane.
enum class run_mode : std::uint8_t { ascii, gb, plane1, plane2 };

// Where an unfold routine stands. `held` is set when the last byte it was fed cannot be acted
// on before the next one is seen: a tilde in the ASCII state, or the first byte of a pair in a
// run.
struct unfold_state {
    run_mode mode = run_mode::ascii;
    bool held = false;
    std::uint8_t first = 0; // the held byte
};

// The unfold routines over a stream of text as the unfold programs read it: every line, up to
// and including its line feed, is one chunk, however long; every NUL ends a piece of its chunk
// and is copied, and a piece is converted as a chunk of its own. The stream is fed in slices of
// any size, `state` carrying over from one slice to the next; ending the stream ends the chunk
// it stopped in. The result is the same as cutting the stream into those chunks and pieces and
// converting each with the chunk routine.
void unfold_big5_stream(unfold_state& state, std::span<const std::uint8_t> bytes, area& out);
void unfold_big5_end(unfold_state& state, area& out);
void unfold_hz_stream(unfold_state& state, std::span<const std::uint8_t> bytes, area& out);
void unfold_hz_end(unfold_state& state, area& out);

} // namespace convert
