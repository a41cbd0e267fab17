// The converter shell's road from input to output: the input cut into blocks that convert on
// their own, the blocks converted, and written in order.
#pragma once

#include "convert/shell.h"

namespace convert {

struct stream_result {
    bool read_ok = true;  // false: a read of the input failed (what came before is written)
    bool write_ok = true; // false: a write of the output failed
};

// How a run may go about it: how many threads may convert at once (1: the calling thread does
// everything), and from what size on a regular input is mapped instead of read.
struct stream_options {
    unsigned threads = 1;
    std::size_t map_from = 0;
};

// The threads worth starting here: one a processor the program may run on, at most four.
stream_options default_stream_options();

// Converts everything `in_fd` gives with the program's routine and writes it to `out_fd`.
stream_result convert_stream(const converter& program, int in_fd, int out_fd,
                             const stream_options& options);

} // namespace convert
