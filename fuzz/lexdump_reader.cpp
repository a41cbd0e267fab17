// Fuzz target: the dictionary reader of `lexdump` (dict/dump/) on any bytes: plain and
// two-letter dictionaries, direct-translation tables, and whatever else a file may hold.
// Input: the file's bytes.
// Holds: the reader reads nothing outside the file; what it accepts lists without fault, its
// entries lie inside the file's body; and where it writes a source, that source compiles back
// into the very same file.
#include "fuzz/fuzz_support.h"
#include "fuzz/lexdump_quiet.h"

#include "dict/dump/read_image.h"
#include "dict/dump/rebuild.h"
#include "dict/dump/source_writer.h"

#include <algorithm>
#include <memory>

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
    const lexdump::SourceResult s = fuzz::quiet_listing_and_source(r.dict);
    if (s.ok) {
        FUZZ_CHECK(lexdump::check_round_trip(s.text, bytes).empty());
    } else {
        FUZZ_CHECK(!s.error.empty());
    }
    return 0;
}
