// Fuzz target: a dictionary compiled by the compiler's own routines, read back by `lexdump`,
// written out as a source and compiled again, all in memory (dict/, dict/dump/), over every
// format number.
// Input: the first byte is the format number, put in front of the source as a
// "format_options" line (a later one in the source wins); the rest is the source text.
// Holds: every file the compiler writes (plain, two-letter, direct-translation) is read back
// by lexdump, which writes a source for it, and that source compiles into the identical file.
#include "fuzz/fuzz_support.h"
#include "fuzz/lexdump_quiet.h"

#include "dict/dump/read_image.h"
#include "dict/dump/rebuild.h"
#include "dict/dump/source_writer.h"

#include "dict/compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t format = in.byte();
    const std::span<const uint8_t> text = in.rest();
    std::string source = "format_options = " + std::to_string(format) + "\n";
    source.append(text.begin(), text.end());
    const lex::Compiled compiled = lex::compile_source(source);
    if (!compiled.written) {
        return 0;
    }
    const std::vector<uint8_t>& file = compiled.bytes;
    const lexdump::ReadResult r = lexdump::read_dictionary(file);
    if (!r.ok) {
        std::fprintf(stderr, "lexdump cannot read it: %s\n", r.error.c_str());
    }
    FUZZ_CHECK(r.ok);
    const lexdump::SourceResult s = fuzz::quiet_listing_and_source(r.dict);
    if (!s.ok) {
        std::fprintf(stderr, "no source can express it: %s\n", s.error.c_str());
    }
    FUZZ_CHECK(s.ok);
    const std::string differs = lexdump::check_round_trip(s.text, file);
    if (!differs.empty()) {
        std::fprintf(stderr, "round trip: %s\n", differs.c_str());
    }
    FUZZ_CHECK(differs.empty());
    return 0;
}
