// Fuzz target: the dictionary reader of `lexdump` (dict/dump/) on any bytes: plain and
// two-letter dictionaries, direct-translation tables, and whatever else a file may hold.
// Input: the file's bytes.
// Holds: the reader reads nothing outside the file; what it accepts lists without fault, its
// entries lie inside the file's body; and where it writes a source, that source compiles back
// into the very same file.
#include "fuzz_support.h"

#include "dump_listing.h"
#include "read_image.h"
#include "rebuild.h"
#include "source_writer.h"
#include "state.h"

#include <algorithm>
#include <memory>

namespace {

std::FILE* nowhere = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    nowhere = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file alone on the heap: a read past its end is caught.
    const std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    std::copy(data, data + size, file.get());
    const std::span<const uint8_t> bytes(file.get(), size);
    const lexdump::ReadResult r = lexdump::read_dictionary(bytes);
    if (!r.ok) {
        FUZZ_CHECK(!r.error.empty());
        return 0;
    }
    FUZZ_CHECK(r.dict.body.size() <= size);
    for (const lexdump::Entry& e : r.dict.entries) {
        FUZZ_CHECK(e.at < r.dict.body.size() || r.dict.body.empty());
        FUZZ_CHECK(size_t{e.value_at} + e.value_len <= r.dict.body.size());
    }
    lex::G.out = nowhere;
    lex::G.err = nowhere;
    lexdump::print_listing(r.dict);
    const lexdump::SourceResult s = lexdump::write_source(r.dict);
    lex::G.out = stdout;
    lex::G.err = stderr;
    if (s.ok) {
        FUZZ_CHECK(lexdump::check_round_trip(s.text, bytes).empty());
    } else {
        FUZZ_CHECK(!s.error.empty());
    }
    return 0;
}
