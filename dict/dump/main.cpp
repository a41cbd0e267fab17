// LEXDUMP: reads a dictionary file the compiler wrote.
//   lexdump FILE            lists its header settings and every entry
//   lexdump --source FILE   writes a source the compiler turns back into FILE, byte for byte
// Exit status 0, or 1 after one "ERROR: " line on standard error.
#include "dump/dump_listing.h"
#include "dump/read_image.h"
#include "dump/rebuild.h"
#include "dump/source_writer.h"

#include "close_stream.h"
#include "same_file.h"
#include "std_fds.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int error(const char* file, const std::string& what) {
    std::fprintf(stderr, "ERROR: %s: %s\n", file, what.c_str());
    return 1;
}

// The whole file, or nothing after a message: a file larger than any dictionary is not
// read in full.
bool read_file(const char* name, std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "ERROR: Could not open dictionary file: %s\n", name);
        return false;
    }
    // Written to, the dictionary would be damaged by its own listing or source.
    if (host::is_regular(fileno(f)) && host::same_file(fileno(f), 1)) {
        std::fclose(f);
        error(name, "standard output is this file; nothing written");
        return false;
    }
    bytes.resize(lexdump::kMaxFileSize + 1);
    std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    bytes.resize(n);
    if (failed) {
        std::fprintf(stderr, "ERROR: Could not read dictionary file: %s\n", name);
        return false;
    }
    if (n > lexdump::kMaxFileSize) {
        error(name, "larger than the " + std::to_string(lexdump::kMaxFileSize) +
                        " bytes of the largest dictionary file");
        return false;
    }
    return true;
}

// Writes the listing or the source: a failed write, flush or close is one line and status 1.
// The cell counts of a two-letter listing on standard error count too.
int write_output(const std::string& text) {
    bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    int reason = errno;
    if (!host::close_stream(stdout) && ok) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        std::fprintf(stderr, "ERROR: Could not write output: %s\n", std::strerror(reason));
        return 1;
    }
    return std::fflush(stderr) == 0 && !std::ferror(stderr) ? 0 : 1;
}

} // namespace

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
    if (!read_file(name, bytes))
        return 1;
    lexdump::ReadResult r = lexdump::read_dictionary(bytes);
    if (!r.ok)
        return error(name, "damaged or not a dictionary file: " + r.error);
    if (!source) {
        return write_output(lexdump::listing_of(r.dict, stderr));
    }
    lexdump::SourceResult s = lexdump::write_source(r.dict);
    if (!s.ok)
        return error(name, "no source can express it: " + s.error);
    if (std::string differs = lexdump::check_round_trip(s.text, bytes); !differs.empty())
        return error(name, "no source written: " + differs);
    return write_output(s.text);
}
