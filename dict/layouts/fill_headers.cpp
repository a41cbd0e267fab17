// dict/layouts/: the file writers and their sinks.
// Fills the file header and the computed fields of the dictionary header.
#include "dict/layouts/writer.h"

namespace lex {

void fill_headers(Compiler& c) {
    c.fileheader = dictfile_header();

    DICT_HEADER& h = c.header;
    h.entry_cnt = static_cast<std::int16_t>(c.EPI);
    h.header_size = kDictHeaderSize;
    h.data_start = static_cast<std::int16_t>(kDictHeaderSize + 2 * c.EPI);
    // A full dictionary is larger than 64 KB: the size is a 32-bit sum.
    h.nextdict_ptr = std::int32_t{h.data_start} + c.ETI;
}

} // namespace lex
