// What both lexdump targets do with a dictionary the reader accepted: list it and write its
// source, with the compiler's output and message streams sent nowhere.
#pragma once

#include "dump_listing.h"
#include "source_writer.h"
#include "state.h"

#include <cstdio>

namespace fuzz {

inline lexdump::SourceResult quiet_listing_and_source(const lexdump::Dictionary& d) {
    static std::FILE* const nowhere = std::fopen("/dev/null", "w");
    lex::G.out = nowhere;
    lex::G.err = nowhere;
    lexdump::print_listing(d);
    lexdump::SourceResult s = lexdump::write_source(d);
    lex::G.out = stdout;
    lex::G.err = stderr;
    return s;
}

} // namespace fuzz
