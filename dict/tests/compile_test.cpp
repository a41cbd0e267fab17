// The compiler as a library: compiles in memory, one after another and two at once on two
// threads, each give what a fresh lexforge run gives: the exit status, the report, the
// messages and the bytes of the file.
#include "dict/compile.h"

#include "dict/tests/sources.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::read_file;

using lextest::kBanner;

// What a run gives, the program's or the library's.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    bool written = false;
    std::string file;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "status " << o.status << ", " << (o.written ? "" : "no ") << "file of "
              << o.file.size() << " bytes\n--- out\n"
              << o.out << "--- err\n"
              << o.err;
}

// lexforge SOURCE out.dic in a folder of its own, where out.dic does not exist yet.
Outcome program_run(const std::string& source) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.file("in.src"), source);
    testsupport::RunOptions o = testsupport::in_folder(dir.path());
    auto r = testsupport::run_program("lexforge", {"in.src", "out.dic"}, o);
    Outcome outcome{r.status, r.out, r.err, std::filesystem::exists(dir.file("out.dic")), ""};
    EXPECT_EQ(outcome.err.substr(0, kBanner.size()), kBanner);
    outcome.err.erase(0, kBanner.size());
    if (outcome.written)
        outcome.file = read_file(dir.file("out.dic"));
    return outcome;
}

Outcome library_run(const std::string& source) {
    const lex::Compiled c = lex::compile_source(source, "out.dic");
    return Outcome{c.status, c.out, c.err, c.written, std::string(c.bytes.begin(), c.bytes.end())};
}

std::vector<std::string> sources() {
    const std::string samples = std::string(KIROS_SOURCE_DIR) + "/samples/dict/";
    const std::string largest = lextest::largest_source("format_options = 4\n");
    return {
        read_file(samples + "phrases.src"),
        read_file(samples + "wubi.src"),
        read_file(samples + "fullpunct.src"),
        largest,
        largest + "zz = \xB0\xA1\n",                                        // one entry too many
        "format_options = 1\nENTRY_BEGIN:\nab = \xB0\xA1\nA1 = \xB0\xA1\n", // refused
        "code_type = 1\nformat = 2\nENTRY_BEGIN:\na = \xB0\xA1\n",          // invalid header
        "direct_transl = 1\nENTRY_BEGIN:\n\\0 = nul\n",                     // refused table
    };
}

TEST(CompileInMemory, OneAfterAnotherLikeFreshRuns) {
    const std::vector<std::string> all = sources();
    std::vector<Outcome> fresh;
    for (const std::string& s : all)
        fresh.push_back(program_run(s));
    // Every source twice, all in one process.
    for (int round = 0; round < 2; round++) {
        for (std::size_t i = 0; i < all.size(); i++) {
            SCOPED_TRACE("source " + std::to_string(i) + ", round " + std::to_string(round));
            EXPECT_EQ(library_run(all[i]), fresh[i]);
        }
    }
}

TEST(CompileInMemory, TwoAtOnceOnTwoThreads) {
    const std::vector<std::string> all = sources();
    const Outcome first = program_run(all[0]);
    const Outcome largest = program_run(all[3]);
    ASSERT_TRUE(first.written && largest.written);
    int first_wrong = 0;
    int largest_wrong = 0;
    std::thread a([&] {
        for (int i = 0; i < 40; i++)
            first_wrong += library_run(all[0]) != first;
    });
    std::thread b([&] {
        for (int i = 0; i < 40; i++)
            largest_wrong += library_run(all[3]) != largest;
    });
    a.join();
    b.join();
    EXPECT_EQ(first_wrong, 0);
    EXPECT_EQ(largest_wrong, 0);
}

// The totals handed back are those the report prints, and give the report's estimates.
TEST(CompileInMemory, TotalsAreTheReports) {
    const lex::Compiled c = lex::compile_source(sources()[0]);
    EXPECT_EQ(c.totals.entries, 17);
    EXPECT_EQ(c.totals.options, 4);
    const std::string line04 =
        "Size in format 04:   " +
        std::string(6 - std::to_string(lex::estimated_size(c.totals, 4)).size(), ' ') +
        std::to_string(lex::estimated_size(c.totals, 4)) + "\n";
    EXPECT_NE(c.out.find(line04), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("Size in format 01:    N/A\n"), std::string::npos);
    EXPECT_TRUE(lex::format_unusable(c.totals, 1));
    EXPECT_FALSE(lex::format_unusable(c.totals, 4));
    EXPECT_EQ(c.failure.fault, lex::Fault::none);
    EXPECT_EQ(c.failure.message, "");
    const lex::Compiled refused = lex::compile_source(sources()[5]);
    EXPECT_EQ(refused.failure.fault, lex::Fault::format_refused);
    EXPECT_EQ(refused.failure.message, "ERROR: Can't save under format 01.");
    EXPECT_FALSE(refused.written);
}

// Allocators that fail: every allocation, or only one of `bytes` bytes.
void* no_memory(std::size_t, std::size_t) {
    return nullptr;
}
template <std::size_t bytes> void* no_block_of(std::size_t count, std::size_t size) {
    return count * size == bytes ? nullptr : std::calloc(count, size);
}

// An allocation that fails ends the compile with its message and status 1, and nothing
// else: no file, no report, and the process goes on to compile the next source as usual.
TEST(CompileInMemory, AnAllocationThatFailsEndsTheCompileNotItsCaller) {
    const std::string plain = "ENTRY_BEGIN:\na = \xB0\xA1\n";
    const std::string two_letter = "format_options = 1\n" + plain;
    struct Case {
        const char* what;
        lex::Allocate allocate;
        const std::string& source;
        bool fails;
    };
    const Case cases[] = {
        {"every block", no_memory, plain, true},
        {"the data area (65520 bytes)", no_block_of<65520>, plain, true},
        {"the entry index (15000 slots of 2 bytes)", no_block_of<30000>, plain, true},
        {"the two-letter stream (64000 bytes)", no_block_of<64000>, two_letter, true},
        {"the two-letter stream, for a plain layout", no_block_of<64000>, plain, false},
        {"every block, for a direct-translation table", no_memory,
         "direct_transl = 1\nENTRY_BEGIN:\na = b\n", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        lex::Compiler c;
        c.allocate = k.allocate;
        const lex::Compiled r = lex::compile_source(c, k.source);
        if (!k.fails) {
            EXPECT_TRUE(r.written);
            EXPECT_EQ(r.status, 1);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Insufficient Memory.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.written);
        EXPECT_TRUE(r.bytes.empty());
        // The next compile in the same process, with memory, is an ordinary one.
        EXPECT_EQ(library_run(k.source), program_run(k.source));
    }
}

} // namespace
