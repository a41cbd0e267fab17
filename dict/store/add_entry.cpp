// dict/store/: the entry store and the entry order.
// Splits a key field into its alternatives and stores each.
//   bar        ends an alternative; the next one starts empty
//   slash      ends an alternative; the next one starts with all collected so far
//   backslash  takes the next byte literally
#include "dict/store/store.h"

#include <cstdio>
#include <cstring>

namespace lex {

int add_entry(Compiler& c, const char* entry, std::span<const std::uint8_t> list) {
    char alt[kKeySize];
    std::size_t len = 0;
    bool escape = false;
    int result = 1;

    c.last_entry_flag = 0;
    // The key field holds at most 39 bytes, so an alternative always fits its buffer.
    if (std::strlen(entry) >= kKeySize) {
        return fail(c, Fault::bad_entry, "ERROR: Bad entry (invalid char?): %s", entry);
    }
    for (const char* p = entry; *p != '\0'; p++) {
        if (!escape && (*p == '/' || *p == '|')) {
            alt[len] = '\0';
            if (result == 1)
                result = add_entry_al(c, alt, list);
            if (*p == '|')
                len = 0;
        } else if (!escape && *p == '\\') {
            escape = true;
        } else {
            alt[len++] = *p;
            escape = false;
        }
    }
    alt[len] = '\0';
    if (result == 1)
        result = add_entry_al(c, alt, list);
    return result;
}

} // namespace lex
