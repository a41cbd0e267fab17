// dict/layouts/: the file writers and their sinks.
// Writes the direct-translation file: the headers of a dictionary without entries, the
// flag byte marking the table, then the table.
#include "dict/layouts/direct.h"
#include "dict/layouts/writer.h"

namespace lex {

int output_dtd(Compiler& c) {
    if (!open_output(c))
        return 0;
    fill_headers(c);
    c.header.bit_flags |= kDirectTable;
    bool ok = write_output(c, bytes_of(c.fileheader)) && write_output(c, bytes_of(c.header)) &&
              write_output(c, c.BUF.first(c.dtd_index));
    return close_output(c, ok);
}

} // namespace lex
