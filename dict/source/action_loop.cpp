// dict/source/: the source reader.
// The source reader's main loop: the header section, then one entry per line.
#include "dict/layouts/direct.h"
#include "dict/source/reader.h"
#include "dict/store/store.h"
#include "dict/values/encode.h"

#include <cstdio>
#include <cstring>

namespace lex {

namespace {

// A field longer than its buffer would be cut into a different key or operator: the
// line is rejected like any entry the store refuses.
int fields_fit(Compiler& c) {
    struct Limit {
        int field;
        std::size_t size;
        const char* what;
    };
    static constexpr Limit limits[] = {
        {0, kKeySize, "Key"}, {1, kOperSize, "Operator"}, {3, kChoiceSize, "Last choice"}};
    for (const Limit& l : limits) {
        if (c.field_len[l.field] >= l.size) {
            return fail(c, Fault::field_too_long, "ERROR: %s field too long (over %zu bytes): %.*s",
                        l.what, l.size - 1, static_cast<int>(c.field_len[l.field]),
                        c.s + c.field_pos[l.field]);
        }
    }
    return 1;
}

int read_failed(Compiler& c) {
    fail(c, Fault::unreadable_source, "ERROR: Could not read source file: %s", c.infilename);
    return 1;
}

} // namespace

int action_loop(Compiler& c) {
    while (read_line(c)) {
        split(c);
        if (c.t[0] == '\0')
            continue;
        if (std::strcmp(c.t, "ENTRY_BEGIN:") == 0)
            break;
        if (!header_field(c))
            return 2;
    }
    if (c.src_error)
        return read_failed(c);

    if (c.direct_transl != 0)
        return do_direct_translation(c);

    while (read_line(c)) {
        split(c);
        if (c.t[0] == '\0')
            continue;
        if (!fields_fit(c))
            return kCompile;
        c.last_choice =
            c.lc[0] != '\0' ? static_cast<std::int16_t>(parse_number(c.lc) - 1) : std::int16_t{0};
        process_rvalue(c);
        if (!add_entry(c, c.t, c.w))
            return kCompile;
    }
    if (c.src_error)
        return read_failed(c);
    return kCompile;
}

} // namespace lex
