// dict/layouts/: the file writers and their sinks.
// Writes the two-letter layout: the two headers, the table of cells, the stream.
#include "dict/layouts/writer.h"
#include "dict/layouts/wubi.h"

namespace lex {

int output_wubi(Compiler& c) {
    if (!open_output(c))
        return 0;
    c.header.data_start = static_cast<std::int16_t>(c.header.header_size + kWubiTreeSize);
    c.header.nextdict_ptr = std::int32_t{c.header.data_start} + c.WBP;
    // The cells are 16-bit little-endian, as they lie in memory on this host.
    static_assert(sizeof c.wubi_tree == kWubiTreeSize);
    bool ok = write_output(c, bytes_of(c.fileheader)) && write_output(c, bytes_of(c.header)) &&
              write_output(c, bytes_of(c.wubi_tree)) && write_output(c, c.wubi_entr.first(c.WBP));
    return close_output(c, ok);
}

} // namespace lex
