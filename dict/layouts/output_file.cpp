// dict/layouts/: the file writers and their sinks.
// Opens, writes and closes the compile's sink for the writers, each failure reported once.
#include "dict/layouts/sink.h"
#include "dict/layouts/writer.h"

#include <cstdio>

namespace lex {

bool open_output(Compiler& c) {
    if (c.sink->open())
        return true;
    std::fprintf(c.err, "ERROR: Could not open output file: %s\n", c.outfilename);
    return false;
}

bool write_output(Compiler& c, std::span<const std::uint8_t> bytes) {
    return c.sink->write(bytes);
}

int close_output(Compiler& c, bool written) {
    if (written && c.sink->commit())
        return 1;
    c.sink->discard();
    std::fprintf(c.err, "ERROR: Could not write output file: %s\n", c.outfilename);
    return 0;
}

} // namespace lex
