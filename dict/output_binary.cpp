// Chooses the file layout by `options` bit 0.
#include "state.h"
#include "writer.h"

#include <cstdio>

namespace lex {

int output_binary() {
    if (G.options & kTwoLetterLayout) {
        std::fprintf(G.err,
                     "ERROR: Format %02d (two-letter layout) is not supported by this "
                     "version.\n",
                     G.options);
        return kRefused;
    }
    return output_plain();
}

} // namespace lex
