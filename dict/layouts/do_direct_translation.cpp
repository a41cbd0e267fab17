// dict/layouts/: the file writers and their sinks.
// The direct-translation run: every line after the header section is one record.
#include "dict/layouts/direct.h"
#include "dict/source/reader.h"

#include <cstdio>

namespace lex {

int do_direct_translation(Compiler& c) {
    c.dtd_index = 0;
    while (read_line(c)) {
        split(c);
        if (c.t[0] == '\0')
            continue;
        // The key as the line holds it: only its start counts, whatever its length.
        const std::string_view key(c.s + c.field_pos[0], c.field_len[0]);
        if (!add_dtd_entry(c, key, std::string_view(c.v, c.field_len[2])))
            return 1;
    }
    if (c.src_error) {
        fail(c, Fault::unreadable_source, "ERROR: Could not read source file: %s", c.infilename);
        return 1;
    }
    // add_dtd_entry keeps room for the end.
    c.BUF[c.dtd_index] = 0;
    c.BUF[c.dtd_index + 1] = 0;
    c.dtd_index = static_cast<std::uint16_t>(c.dtd_index + kDtdEndSize);
    return output_dtd(c) ? 0 : 1;
}

} // namespace lex
