// dict/layouts/: the file writers and their sinks.
// Writes the plain layout: the two headers, the sorted index, the data area as stored.
#include "dict/layouts/writer.h"

namespace lex {

int output_plain(Compiler& c) {
    if (!open_output(c))
        return 0;
    // The index slots are 16-bit little-endian, as they lie in memory on this host.
    const std::span<const std::uint8_t> index(reinterpret_cast<const std::uint8_t*>(c.EP.data()),
                                              2 * std::size_t{c.EPI});
    bool ok = write_output(c, bytes_of(c.fileheader)) && write_output(c, bytes_of(c.header)) &&
              write_output(c, index) && write_output(c, c.BUF.first(c.ETI));
    return close_output(c, ok);
}

} // namespace lex
