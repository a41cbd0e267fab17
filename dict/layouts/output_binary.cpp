// dict/layouts/: the file writers and their sinks.
// Chooses the file layout by `options` bit 0.
#include "dict/layouts/writer.h"
#include "dict/layouts/wubi.h"

namespace lex {

int output_binary(Compiler& c) {
    if (c.options & kTwoLetterLayout) {
        if (!process_wubi(c))
            return kRefused;
        return output_wubi(c) ? kWritten : kNotWritten;
    }
    return output_plain(c) ? kWritten : kNotWritten;
}

} // namespace lex
