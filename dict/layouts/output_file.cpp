// dict/layouts/: the file writers and their sinks.
// Opens, writes and closes the compile's sink for the writers, each failure reported once.
#include "dict/layouts/sink.h"
#include "dict/layouts/writer.h"

#include <cstdio>

namespace lex {

bool open_output(Compiler& c) {
    if (c.sink->open())
        return true;
    fail(c, Fault::output_not_opened, "ERROR: Could not open output file: %s", c.outfilename);
    return false;
}

bool write_output(Compiler& c, std::span<const std::uint8_t> bytes) {
    return c.sink->write(bytes);
}

int close_output(Compiler& c, bool written) {
    if (written && c.sink->commit())
        return 1;
    c.sink->discard();
    return fail(c, Fault::output_not_written, "ERROR: Could not write output file: %s",
                c.outfilename);
}

} // namespace lex
