// Helpers for lexdump's in-process tests: dictionary files compiled from sources by the
// compiler's own routines, and files built around hand-made data areas and tables.
#pragma once

#include "dict/compile.h"
#include "dict/dump/read_image.h"
#include "dict/dump/rebuild.h"
#include "dict/tests/fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dumptest {

using lextest::Bytes;
using lextest::hex;

inline void put16(Bytes& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(Bytes& f, std::size_t at, std::uint32_t v) {
    put16(f, at, static_cast<std::uint16_t>(v));
    put16(f, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The file the compiler writes for `source`.
inline Bytes compiled(const std::string& source) {
    lex::Compiled c = lex::compile_source(source);
    EXPECT_TRUE(c.written) << c.err;
    return c.bytes;
}

// A plain-layout file with the headers a source of header lines `header` gives, and the
// index and data area given here (counts and sizes made to fit them).
inline Bytes plain_file(const std::string& header, const std::vector<std::uint16_t>& index,
                        const Bytes& data) {
    Bytes f = compiled(header);
    f.resize(80);
    put16(f, 54, static_cast<std::uint16_t>(index.size()));
    put16(f, 56, static_cast<std::uint16_t>(32 + 2 * index.size()));
    put32(f, 48, static_cast<std::uint32_t>(32 + 2 * index.size() + data.size()));
    for (std::uint16_t slot : index) {
        f.push_back(static_cast<std::uint8_t>(slot));
        f.push_back(static_cast<std::uint8_t>(slot >> 8));
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// A direct-translation file as the compiler writes one: the headers of a dictionary
// without entries, the table flag, then `table`.
inline Bytes table_file(const std::string& header, const Bytes& table) {
    Bytes f = compiled(header);
    f.resize(80);
    f[48 + 13] |= 0x80;
    f.insert(f.end(), table.begin(), table.end());
    return f;
}

// A two-letter-layout file with the headers a source of `header` gives (which must set a
// format with bit 0), the cells `cells` (the others 0) and the stream `stream`.
inline Bytes two_letter_file(const std::string& header,
                             const std::vector<std::pair<int, std::uint16_t>>& cells,
                             std::uint16_t entries, const Bytes& stream) {
    Bytes f = compiled(header);
    f.resize(80 + 1404);
    std::fill(f.begin() + 80, f.end(), 0);
    for (auto [cell, at] : cells)
        put16(f, 80 + 2 * static_cast<std::size_t>(cell), at);
    put16(f, 54, entries);
    put16(f, 56, 1436);
    put32(f, 48, static_cast<std::uint32_t>(1436 + stream.size()));
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
}

inline lexdump::ReadResult read(const Bytes& file) {
    return lexdump::read_dictionary(file);
}

} // namespace dumptest
