// What both lexdump targets do with a dictionary the reader accepted: list it, with the
// listing and the cell counts sent nowhere, and write its source.
#pragma once

#include "dict/dump/dump_listing.h"
#include "dict/dump/source_writer.h"

#include <cstdio>

namespace fuzz {

inline lexdump::SourceResult quiet_listing_and_source(const lexdump::Dictionary& d) {
    static std::FILE* const nowhere = std::fopen("/dev/null", "w");
    lexdump::print_listing(d, nowhere, nowhere);
    return lexdump::write_source(d);
}

} // namespace fuzz
