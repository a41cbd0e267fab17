// LEXDUMP: reads a dictionary file the compiler wrote.
//   lexdump FILE            lists its header settings and every entry
//   lexdump --source FILE   writes a source the compiler turns back into FILE, byte for byte
// Exit status 0, or 1 after one "ERROR: " line on standard error.
#include "dict/dump/dump_listing.h"
#include "dict/dump/program_io.h"
#include "dict/dump/rebuild.h"
#include "dict/dump/source_writer.h"

#include "host/std_fds.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (!host::open_std_fds())
        return 1;
    const bool source = argc == 3 && std::strcmp(argv[1], "--source") == 0;
    if ((argc != 2 && !source) || std::strncmp(argv[argc - 1], "--", 2) == 0) {
        std::fputs("Syntax is: lexdump [--source] dictfile\n", stderr);
        return 1;
    }
    const char* name = argv[argc - 1];
    std::vector<std::uint8_t> bytes;
    lexdump::Dictionary d;
    if (!lexdump::read_dictionary_file(name, bytes, d, stderr))
        return 1;
    if (!source) {
        return lexdump::write_output(lexdump::listing_of(d, stderr), stderr);
    }
    lexdump::SourceResult s = lexdump::write_source(d);
    if (!s.ok)
        return lexdump::file_error(stderr, name, "no source can express it: " + s.error);
    if (std::string differs = lexdump::check_round_trip(s.text, bytes); !differs.empty())
        return lexdump::file_error(stderr, name, "no source written: " + differs);
    return lexdump::write_output(s.text, stderr);
}
