// Random inputs for the converter tests: bytes of every kind, and the things the converters
// look for (tildes, escapes, line feeds, NULs, GB2312 and Big5 characters, folded runs) mixed
// in often enough that every path is taken.
#pragma once

#include <cstdint>
#include <string>

namespace converttest {

struct random_source {
    std::uint64_t state;
    std::uint64_t next();
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};

struct text_shape {
    std::size_t length = 200; // at least this many bytes
    bool nuls = true;
    bool line_feeds = true;
};

std::string random_text(random_source& rng, const text_shape& shape);

} // namespace converttest
