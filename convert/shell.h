// The frame shared by the four converters: banner, command line, the loop that cuts the input
// into chunks and converts them, and the final close.
#pragma once

#include "convert/routines.h"

#include <cstdint>
#include <span>

namespace convert {

using fold_text_fn = void (*)(std::span<const std::uint8_t>, area&);
using unfold_stream_fn = void (*)(unfold_state&, std::span<const std::uint8_t>, area&);
using unfold_end_fn = void (*)(unfold_state&, area&);

// One converter program: the name its banner shows, and either a fold routine (the input is
// cut into chunks of at most 254 bytes, a line feed ending a chunk) or an unfold routine (a
// chunk is a whole line with its line feed, of any length).
struct converter {
    const char* name = nullptr;
    fold_text_fn fold = nullptr;
    unfold_stream_fn unfold_stream = nullptr;
    unfold_end_fn unfold_end = nullptr;
};

// Exit statuses: a write to the output or its close failed (a closed standard output among
// the causes); else a named file could not be opened, the input could not be read (a closed
// standard input among the causes), or standard output or standard error is the input file;
// else all went well.
constexpr int exit_ok = 0;
constexpr int exit_trouble = 1;
constexpr int exit_write_failed = 255;

// Runs the program over its command line; gives its exit status.
int run_converter(const converter& program, int argc, char** argv);

} // namespace convert
