// The source reader's main loop: the header section, then one entry per line.
#include "direct.h"
#include "encode.h"
#include "reader.h"
#include "state.h"
#include "store.h"

#include <cstdio>
#include <cstring>

namespace lex {

namespace {

// A field longer than its buffer would be cut into a different key or operator: the
// line is rejected like any entry the store refuses.
int fields_fit() {
    struct Limit {
        int field;
        std::size_t size;
        const char* what;
    };
    static constexpr Limit limits[] = {
        {0, kKeySize, "Key"}, {1, kOperSize, "Operator"}, {3, kChoiceSize, "Last choice"}};
    for (const Limit& l : limits) {
        if (G.field_len[l.field] >= l.size) {
            std::fprintf(G.err, "ERROR: %s field too long (over %zu bytes): %.*s\n", l.what,
                         l.size - 1, static_cast<int>(G.field_len[l.field]),
                         G.s + G.field_pos[l.field]);
            return 0;
        }
    }
    return 1;
}

int read_failed() {
    std::fprintf(G.err, "ERROR: Could not read source file: %s\n", G.infilename);
    return 1;
}

} // namespace

int action_loop() {
    while (read_line()) {
        split();
        if (G.t[0] == '\0')
            continue;
        if (std::strcmp(G.t, "ENTRY_BEGIN:") == 0)
            break;
        if (!header_field())
            return 2;
    }
    if (G.src_error)
        return read_failed();

    if (G.direct_transl != 0)
        return do_direct_translation();

    while (read_line()) {
        split();
        if (G.t[0] == '\0')
            continue;
        if (!fields_fit())
            return kCompile;
        G.last_choice =
            G.lc[0] != '\0' ? static_cast<std::int16_t>(parse_number(G.lc) - 1) : std::int16_t{0};
        process_rvalue();
        if (!add_entry(G.t, G.w))
            return kCompile;
    }
    if (G.src_error)
        return read_failed();
    return kCompile;
}

} // namespace lex
