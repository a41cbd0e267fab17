// A compiler's record filled from a read dictionary.
#include "dict/dump/load_image.h"

#include "dict/store/store.h"

#include <algorithm>
#include <new>

namespace lexdump {

// Throws std::bad_alloc when the store cannot be allocated, before any header is copied. For the
// two kinds other than plain, both store counts stay 0 and the body is not copied.
void load_image(lex::Compiler& c, const Dictionary& d) {
    if (!lex::alloc_store(c))
        throw std::bad_alloc();
    c.fileheader = d.fileheader;
    c.header = d.header;
    c.options = d.header.format_options;
    c.ETI = 0;
    c.EPI = 0;
    if (d.kind == Kind::plain) {
        std::ranges::copy(d.body, c.BUF.begin());
        c.ETI = static_cast<std::uint16_t>(d.body.size());
        std::ranges::copy(d.index, c.EP.begin());
        c.EPI = static_cast<std::uint16_t>(d.index.size());
    }
}

} // namespace lexdump
