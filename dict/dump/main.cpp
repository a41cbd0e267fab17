// LEXDUMP: reads a dictionary file the compiler wrote.
//   lexdump [--source] [--] FILE
//     without --source   lists its header settings and every entry
//     --source           writes a source the compiler turns back into FILE, byte for byte
// `--` ends the options, so that FILE may begin with "--". Exit status 0, or 1 after one
// "ERROR: " line (or the usage line) on standard error.
#include "dict/dump/dump_listing.h"
#include "dict/dump/program_io.h"
#include "dict/dump/rebuild.h"
#include "dict/dump/source_writer.h"
#include "host/std_fds.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
    bool source = false;
    const char* file = nullptr;
};

bool parse(int argc, char** argv, Options& o) {
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const std::string_view a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--source" && !o.source) {
            o.source = true;
        } else if ((options && a.starts_with("--")) || o.file != nullptr) {
            return false;
        } else {
            o.file = argv[i];
        }
    }
    return o.file != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    host::ClosedStdFds closed;
    if (!host::open_std_fds(&closed))
        return 1;
    Options o;
    if (!parse(argc, argv, o)) {
        std::fputs("Syntax is: lexdump [--source] dictfile\n", stderr);
        return 1;
    }
    const char* name = o.file;
    std::vector<std::uint8_t> bytes;
    lexdump::Dictionary d;
    if (!lexdump::read_dictionary_file(name, closed, bytes, d, stderr))
        return 1;
    if (!o.source)
        return lexdump::write_output(lexdump::listing_of(d, stderr), stderr);
    lexdump::SourceResult s = lexdump::write_source(d);
    if (!s.ok)
        return lexdump::file_error(stderr, name, "no source can express it: " + s.error);
    if (std::string differs = lexdump::check_round_trip(s.text, bytes); !differs.empty())
        return lexdump::file_error(stderr, name, "no source written: " + differs);
    return lexdump::write_output(s.text, stderr);
}
