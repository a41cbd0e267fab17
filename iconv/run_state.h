// What the conversions keep in their state word: the run the 7-bit text is in, and for the
// encoders where the fold programs' chunk of the current line stands.
//
// simpfold and tradfold read a line in chunks of at most 254 bytes (a line feed ends one) and
// close an open run at the end of every chunk. The encoders write the same bytes, so they count
// the 8-bit bytes of the line (NULs included, as the programs count them) and close a run where
// a chunk ends: at every 254th byte of a line. A character whose two bytes the programs would
// cut apart (its first byte the chunk's last) cannot be written as they write it, as two bytes
// that begin no character: those are no valid 7-bit text. The encoders close the run before
// such a character instead, as the programs do, and write it whole, first in the next chunk.
#pragma once

#include "iconv/conversion.h"

namespace iconvmod {

enum class run : std::uint8_t { ascii = 0, gb = 1, plane1 = 2, plane2 = 3 };

constexpr unsigned chunk_bytes = 254;

constexpr run run_of(state_word s) {
    return static_cast<run>(s & 3);
}
// The place in the chunk: the bytes of the line since the chunk began, 0 to 253.
constexpr unsigned place_of(state_word s) {
    return s >> 8 & 0xFF;
}
constexpr state_word with_run(state_word s, run r, unsigned place) {
    return (s & ~state_word{0xFFFF}) | static_cast<state_word>(r) | place << 8;
}

// The place after a byte of one-byte text; a line feed begins a new line and chunk.
constexpr unsigned place_after(unsigned place, std::uint8_t b) {
    return b == '\n' || place + 1 == chunk_bytes ? 0 : place + 1;
}
// The place after a character of two bytes that begins at `place`.
constexpr unsigned place_after_pair(unsigned place) {
    return (place + 2) % chunk_bytes;
}
// Whether an open run is closed before a character of two bytes at `place`: a chunk begins
// there, or the character would straddle a chunk's end.
constexpr bool closes_before_pair(unsigned place) {
    return place == 0 || place == chunk_bytes - 1;
}

} // namespace iconvmod
