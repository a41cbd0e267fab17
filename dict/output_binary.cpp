// Chooses the file layout by `options` bit 0.
#include "state.h"
#include "writer.h"
#include "wubi.h"

namespace lex {

int output_binary() {
    if (G.options & kTwoLetterLayout) {
        if (!process_wubi())
            return kRefused;
        return output_wubi() ? kWritten : kNotWritten;
    }
    return output_plain() ? kWritten : kNotWritten;
}

} // namespace lex
