// dict/layouts/: the file writers and their sinks.
// Fills the file header and the computed fields of the dictionary header.
#include "dict/layouts/writer.h"

#include <cstring>

namespace lex {

void fill_headers(Compiler& c) {
    DICTFILE_HEADER& f = c.fileheader;
    std::memcpy(f.dict_id, "KRLX", 4);
    std::memcpy(f.version_s, "2.30", 4);
    f.version_n = 0x0230;
    f.struct_size = sizeof(DICTFILE_HEADER);
    f.spare = 0;
    f.eof = 0x1A;

    // The notice framed by line ends, so that TYPE shows it on a line of its own.
    std::memset(f.copyright, 0, sizeof f.copyright);
    std::size_t n = 0;
    f.copyright[n++] = 0x0A;
    f.copyright[n++] = 0x0D;
    std::memcpy(f.copyright + n, kNotice, sizeof kNotice - 1);
    n += sizeof kNotice - 1;
    f.copyright[n++] = 0x0A;
    f.copyright[n++] = 0x0D;

    DICT_HEADER& h = c.header;
    h.entry_cnt = static_cast<std::int16_t>(c.EPI);
    h.header_size = kDictHeaderSize;
    h.data_start = static_cast<std::int16_t>(kDictHeaderSize + 2 * c.EPI);
    // A full dictionary is larger than 64 KB: the size is a 32-bit sum.
    h.nextdict_ptr = std::int32_t{h.data_start} + c.ETI;
}

} // namespace lex
