// Fuzz target: a dictionary compiled by the compiler's own routines, read back by `lexdump`,
// written out as a source and compiled again (dict/, dict/dump/), over every format number.
// Input: the first byte is the format number, put in front of the source as a
// "format_options" line (a later one in the source wins); the rest is the source text.
// Holds: every file the compiler writes (plain, two-letter, direct-translation) is read back
// by lexdump, which writes a source for it, and that source compiles into the identical file.
#include "fuzz_support.h"
#include "lexdump_quiet.h"

#include "read_image.h"
#include "rebuild.h"
#include "source_writer.h"

#include "order.h"
#include "reader.h"
#include "state.h"
#include "store.h"
#include "writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

std::string out_path;
std::FILE* nowhere = nullptr;

// The driver's run, in this process: the file it writes, or nothing.
std::optional<std::vector<uint8_t>> compile(std::string& source) {
    std::error_code ec;
    fs::remove(out_path, ec);
    lex::reset_globals();
    lex::alloc_store();
    lex::G.out = nowhere;
    lex::G.err = nowhere;
    lex::G.infilename = "fuzz.src";
    lex::G.outfilename = out_path.c_str();
    lex::G.fp = fmemopen(source.data(), source.size(), "r");
    FUZZ_CHECK(lex::G.fp != nullptr);
    const int end = lex::action_loop();
    std::fclose(lex::G.fp);
    lex::G.fp = nullptr;
    if (end == lex::kCompile) {
        lex::sort_entries();
        lex::fill_headers();
        lex::output_binary();
    }
    lex::G.out = stdout;
    lex::G.err = stderr;
    std::ifstream in(out_path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::make_work_dir();
    out_path = fuzz::work_dir() + "/out.dic";
    nowhere = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t format = in.byte();
    const std::span<const uint8_t> text = in.rest();
    std::string source = "format_options = " + std::to_string(format) + "\n";
    source.append(text.begin(), text.end());
    const std::optional<std::vector<uint8_t>> file = compile(source);
    if (!file) {
        return 0;
    }
    const lexdump::ReadResult r = lexdump::read_dictionary(*file);
    if (!r.ok) {
        std::fprintf(stderr, "lexdump cannot read it: %s\n", r.error.c_str());
    }
    FUZZ_CHECK(r.ok);
    const lexdump::SourceResult s = fuzz::quiet_listing_and_source(r.dict);
    if (!s.ok) {
        std::fprintf(stderr, "no source can express it: %s\n", s.error.c_str());
    }
    FUZZ_CHECK(s.ok);
    const std::string differs = lexdump::check_round_trip(s.text, *file);
    if (!differs.empty()) {
        std::fprintf(stderr, "round trip: %s\n", differs.c_str());
    }
    FUZZ_CHECK(differs.empty());
    return 0;
}
