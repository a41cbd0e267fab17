// lexdump when its output fails: a full device, a file-size limit, closed standard
// descriptors. Each case checks the exit status, the message and the bytes written.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::write_file;

class LexdumpFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        // A plain dictionary whose listing and source pass 1 KiB, and a two-letter one,
        // whose listing also prints the cells' counts on standard error.
        std::string source = "ENTRY_BEGIN:\n";
        for (int i = 0; i < 300; i++)
            source += std::string(1, static_cast<char>('a' + i % 26)) +
                      static_cast<char>('a' + i / 26) + " = \xB0\xA1\xB0\xA2\n";
        write_file(dir.file("big.src"), source);
        write_file(dir.file("wubi.src"), "format_options = 1\n" + source);
        ASSERT_EQ(shell("\"$LEXFORGE\" big.src big.dic; \"$LEXFORGE\" wubi.src wubi.dic").status,
                  1);
    }
    testsupport::RunResult shell(const std::string& script) {
        testsupport::RunOptions o = testsupport::in_folder(dir.path());
        o.env["LEXFORGE"] = testsupport::bin_path("lexforge");
        o.env["LEXDUMP"] = testsupport::bin_path("lexdump");
        return run_program("/bin/bash", {"-c", script}, o);
    }
    testsupport::TempDir dir;
};

TEST_F(LexdumpFaults, FailedWritesAreOneLineAndStatus1) {
    struct Case {
        const char* what;
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"listing to a full device", "\"$LEXDUMP\" big.dic >/dev/full",
         "ERROR: Could not write output: No space left on device\n"},
        {"source to a full device", "\"$LEXDUMP\" --source big.dic >/dev/full",
         "ERROR: Could not write output: No space left on device\n"},
        {"listing over a file-size limit",
         "ulimit -f 1; trap '' XFSZ; \"$LEXDUMP\" big.dic >out.txt",
         "ERROR: Could not write output: File too large\n"},
        {"source over a file-size limit",
         "ulimit -f 1; trap '' XFSZ; \"$LEXDUMP\" --source big.dic >out.txt",
         "ERROR: Could not write output: File too large\n"},
    };
    const std::string listing = shell("\"$LEXDUMP\" big.dic").out;
    const std::string source = shell("\"$LEXDUMP\" --source big.dic").out;
    ASSERT_GT(listing.size(), 1024u);
    ASSERT_GT(source.size(), 1024u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.file("out.txt"), "");
        auto r = shell(c.script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        // What reached the file is the start of the output, as far as the limit let it.
        const std::string written = read_file(dir.file("out.txt"));
        const std::string& whole = std::string(c.what).find("source") == 0 ? source : listing;
        EXPECT_LE(written.size(), 1024u);
        EXPECT_EQ(written, whole.substr(0, written.size()));
    }
}

// With a standard descriptor closed, the dictionary opened for reading must not take its
// number. What goes to a closed standard error is lost; the listing or the source for a
// closed standard output is a write error, status 1; a closed standard input named as the
// dictionary cannot be read.
TEST_F(LexdumpFaults, ClosedStandardDescriptors) {
    const auto listing = shell("\"$LEXDUMP\" wubi.dic");
    const auto source = shell("\"$LEXDUMP\" --source big.dic");
    ASSERT_EQ(listing.status, 0) << listing.err;
    ASSERT_FALSE(listing.err.empty()) << "the cells' counts";
    const std::string dictionary = read_file(dir.file("wubi.dic"));
    const std::string write_error = "ERROR: Could not write output: Bad file descriptor\n";
    struct Case {
        const char* script;
        int status;
        const std::string out;
        const std::string err;
    };
    const Case cases[] = {
        {"\"$LEXDUMP\" wubi.dic 0<&-", 0, listing.out, listing.err},
        {"\"$LEXDUMP\" wubi.dic 1>&-", 1, "", listing.err + write_error},
        {"\"$LEXDUMP\" wubi.dic 2>&-", 0, listing.out, ""},
        {"\"$LEXDUMP\" wubi.dic 0<&- 1>&- 2>&-", 1, "", ""},
        {"\"$LEXDUMP\" --source big.dic 1>&-", 1, "", write_error},
        {"\"$LEXDUMP\" --source big.dic 0<&- 2>&-", 0, source.out, ""},
        {"\"$LEXDUMP\" /dev/stdin <wubi.dic", 0, listing.out, listing.err},
        {"\"$LEXDUMP\" /dev/stdin 0<&-", 1, "",
         "ERROR: Could not read dictionary file: /dev/stdin\n"},
        {"\"$LEXDUMP\" --source /dev/stdin 0<&- 1>&-", 1, "",
         "ERROR: Could not read dictionary file: /dev/stdin\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = shell(c.script);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(dir.file("wubi.dic")), dictionary);
    }
}

// Standard error on the dictionary, however it was opened: not a word lands in it, nothing
// is written, status 1, whether the file is good or damaged.
TEST_F(LexdumpFaults, StandardErrorThatIsTheDictionary) {
    write_file(dir.file("junk.dic"), "KRLX junk");
    for (const std::string name : {"big.dic", "wubi.dic", "junk.dic"}) {
        const std::string dictionary = read_file(dir.file(name));
        std::filesystem::create_hard_link(dir.file(name), dir.file("same.dic"));
        for (const std::string& script : {"\"$LEXDUMP\" " + name + " 2>> " + name,
                                          "\"$LEXDUMP\" --source ./" + name + " 2<> " + name,
                                          "\"$LEXDUMP\" same.dic 2>> " + name,
                                          "\"$LEXDUMP\" " + name + " 2>> " + name + " 1>&-"}) {
            SCOPED_TRACE(script);
            auto r = shell(script);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read_file(dir.file(name)), dictionary);
        }
        std::filesystem::remove(dir.file("same.dic"));
    }
}

// Standard output appended to the dictionary itself would damage it: nothing is written.
TEST_F(LexdumpFaults, OutputThatIsTheDictionary) {
    const std::string dictionary = read_file(dir.file("big.dic"));
    for (const char* script :
         {"\"$LEXDUMP\" big.dic >>big.dic", "\"$LEXDUMP\" --source big.dic >>big.dic",
          "ln big.dic same.dic; \"$LEXDUMP\" same.dic 1<>big.dic"}) {
        SCOPED_TRACE(script);
        auto r = shell(script);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("standard output is this file; nothing written\n"), std::string::npos)
            << r.err;
        EXPECT_EQ(read_file(dir.file("big.dic")), dictionary);
    }
}

} // namespace
