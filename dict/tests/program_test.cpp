// lexforge run as a user runs it: messages, report, written file and exit status.
#include "dict/tests/sources.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::write_file;

// Standard input from /dev/null, run in `cwd`.
testsupport::RunOptions in_dir(const std::string& cwd) {
    return testsupport::in_folder(cwd);
}

using lextest::kBanner;

// googletest builds a new fixture object for each test, so no test finds another's files. Within
// one test the folder stays the same, and several tests rely on that by running the program twice
// or by placing an output file before the run.
class LexforgeRun : public ::testing::Test {
  protected:
    // Both names are passed relative to the working folder, so messages and report show them just
    // as given and can be compared whole. Each call overwrites in.src, but an output file from an
    // earlier call stays where it is.
    testsupport::RunResult compile(const std::string& source, const std::string& out = "out.dic") {
        write_file(dir.file("in.src"), source);
        return run_program("lexforge", {"in.src", out}, in_dir(dir.path()));
    }
    testsupport::TempDir dir;
};

TEST_F(LexforgeRun, TooFewArguments) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"in.src"}}) {
        auto r = run_program("lexforge", args, in_dir(dir.path()));
        // Status 1 also ends a completed compile of an ordinary dictionary, so it can't show
        // failure by itself. The tests tell the two apart by what follows the banner on standard
        // error.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, kBanner + "Syntax is: LEXFORGE infilename outfilename\n");
        EXPECT_EQ(r.out, "");
    }
}

// A source as a DOS editor leaves it: CR LF line ends and a Ctrl-Z (1A) after the last
// line, which ends the text; whatever follows it is not read.
TEST_F(LexforgeRun, SourceEndingInCtrlZ) {
    // The third case would add an entry with an empty value, which is an error if it is read, so a
    // bare banner on standard error proves that reading stopped. Its literal is split because \x
    // takes every hex digit that follows, and the b would otherwise become part of the escape.
    for (const std::string& end : {std::string("\x1A"), std::string("\x1A\r\n"),
                                   std::string("\x1A"
                                               "b = \n"),
                                   std::string("\x1A\x1A")}) {
        SCOPED_TRACE(testing::PrintToString(end));
        auto r = compile("ENTRY_BEGIN:\r\na|ab = \xB0\xA1\r\n" + end);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, kBanner);
        EXPECT_NE(r.out.find("Total entries:            2\n"), std::string::npos) << r.out;
        // The 80 bytes of headers are followed by a two-byte index slot for each of the 2 entries.
        // The 9 data bytes are a record of 4 for a (one key byte, a count, two value bytes) and
        // one of 5 for ab (two key bytes and three for the value).
        EXPECT_EQ(read_file(dir.file("out.dic")).size(), 48u + 32 + 2 * 2 + 5 + 4);
    }
}

TEST_F(LexforgeRun, MissingSource) {
    auto r = run_program("lexforge", {"no such.src", "out.dic"}, in_dir(dir.path()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: File not found: no such.src\n");
    // A failed open of the source must not leave even an empty dictionary behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.dic")));
}

TEST_F(LexforgeRun, CompletedCompile) {
    auto r =
        compile("dictionary_name = ABC\nENTRY_BEGIN:\nb = \xB0\xA1\na|ab = \xC0\xC1\xB0\xA2\n");
    EXPECT_EQ(r.status, 1) << "1 after a completed compile";
    EXPECT_EQ(r.err, kBanner);
    // a|ab counts as two entries, so two source lines give three. The keys b, a and ab add up to 1
    // + 1 + 2 = 4 lval characters.
    EXPECT_EQ(r.out, "Total entries:            3\n"
                     "Total rval chars:        10 (0/10)\n"
                     "Total rval compr:        10 +     3\n"
                     "Total lval chars:         4\n"
                     "\n"
                     "Estimated output sizes:\n"
                     "Size in format 00:       23\n"
                     "Size in format 01:     2819\n"
                     "Size in format 02:       20\n"
                     "Size in format 03:     2816\n"
                     "Size in format 04:       23\n"
                     "\n"
                     "Dictionary saved under format 00.\n"
                     "Actual size of file out.dic: 101.\n"
                     "\n");
    std::string file = read_file(dir.file("out.dic"));
    // A fatal assertion, because substr throws when its start lies beyond the end of a short file.
    ASSERT_EQ(file.size(), 101u);
    EXPECT_EQ(file.substr(0, 4), "KRLX");
    EXPECT_EQ(file.substr(64, 8), "ABC     ");
    // The index is in key order while the records stay in source order: a is at 4, ab at 10 and b
    // at 0, low byte first. The last character of a key has its high bit set, so b is E2 and ab is
    // 61 E2. The value of ab is FA and the offset 5, where the value of a begins with its count
    // 02. The length 21 is given because the literal holds zero bytes.
    EXPECT_EQ(file.substr(80),
              std::string("\x04\x00\x0A\x00\x00\x00"
                          "\xE2\x01\xB0\xA1\xE1\x02\xC0\xC1\xB0\xA2\x61\xE2\xFA\x05\x00",
                          21));
}

TEST_F(LexforgeRun, SourceWithoutEntries) {
    // A source that never reaches ENTRY_BEGIN is still saved, as the 80 bytes of headers alone.
    // The estimates for formats 01 and 03 have a fixed part, so they stay at 2808 here.
    auto r = compile("# header only\ncode_type = 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Total entries:            0\n"
                     "Total rval chars:         0 (0/0)\n"
                     "Total rval compr:         0 +     0\n"
                     "Total lval chars:         0\n"
                     "\n"
                     "Estimated output sizes:\n"
                     "Size in format 00:        0\n"
                     "Size in format 01:     2808\n"
                     "Size in format 02:        0\n"
                     "Size in format 03:     2808\n"
                     "Size in format 04:        0\n"
                     "\n"
                     "Dictionary saved under format 00.\n"
                     "Actual size of file out.dic: 80.\n"
                     "\n");
    EXPECT_EQ(read_file(dir.file("out.dic")).size(), 80u);
}

TEST_F(LexforgeRun, InvalidHeaderFieldWritesNothing) {
    // The earlier content shows whether the output was touched: opening it for writing before the
    // header fields are checked would lose it.
    write_file(dir.file("out.dic"), "keep me");
    auto r = compile("code_type = 1\nformat = 2\nENTRY_BEGIN:\na = \xB0\xA1\n");
    // A bad header field has its own status, 2, unlike the entry errors below, which end with 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, kBanner + "ERROR: Invalid header field: format\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("out.dic")), "keep me");
}

TEST_F(LexforgeRun, RejectedEntryKeepsWhatWasStored) {
    // The entry c is valid, yet the total is 1: reading stops at the rejected b, and what was
    // stored before it is saved. The file is 80 bytes of headers, 2 of index and 4 for the record
    // of a, 86 in all.
    auto r = compile("ENTRY_BEGIN:\na = \xB0\xA1\nb =\nc = \xB0\xA1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: Empty rvalue for entry: b\n");
    EXPECT_NE(r.out.find("Total entries:            1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Actual size of file out.dic: 86.\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir.file("out.dic")).size(), 86u);
}

TEST_F(LexforgeRun, OutputInAMissingFolder) {
    auto r = compile("ENTRY_BEGIN:\na = \xB0\xA1\n", "nowhere/out.dic");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: Could not open output file: nowhere/out.dic\n");
    // The report is printed even though the output could not be opened. Only the size 0 and the
    // message on standard error show that nothing was saved.
    EXPECT_NE(r.out.find("Dictionary saved under format 00.\n"
                         "Actual size of file nowhere/out.dic: 0.\n"),
              std::string::npos)
        << r.out;
}

TEST_F(LexforgeRun, SourceThatCannotBeRead) {
    // A folder does exist, so the message must differ from the one for a missing source.
    std::filesystem::create_directory(dir.file("folder.src"));
    auto r = run_program("lexforge", {"folder.src", "out.dic"}, in_dir(dir.path()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: Could not read source file: folder.src\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.dic")));
}

TEST_F(LexforgeRun, TwoLetterLayout) {
    auto r = compile("format_options = 1\nENTRY_BEGIN:\na = \xB0\xA1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner);
    EXPECT_NE(r.out.find("Dictionary saved under format 01.\n"
                         "Actual size of file out.dic: 1491.\n\n"),
              std::string::npos)
        << r.out;
    // The headers are followed by 26 rows of 27 two-byte cells, 1404 bytes, so the stream starts
    // at 80 + 1404 = 1484. Its 7 bytes bring the file to 1491.
    EXPECT_EQ(read_file(dir.file("out.dic")).substr(1484),
              std::string("\xFF\x80\x01\xB0\xA1\xFF\xFF"));
}

TEST_F(LexforgeRun, TwoLetterLayoutRefusesIncompatibleKeys) {
    write_file(dir.file("out.dic"), "before");
    auto r =
        compile("format_options = 3\nENTRY_BEGIN:\nab = \xB0\xA1\nA1 = \xB0\xA1\nb2 = \xB0\xA1\n");
    EXPECT_EQ(r.status, 1);
    // Both bad keys are listed, so the check goes on past the first one. These lines go to
    // standard output, and the closing error goes to standard error.
    EXPECT_EQ(r.out, "A1: entry not compatible with format 03.\n"
                     "b2: entry not compatible with format 03.\n")
        << "no report follows";
    EXPECT_EQ(r.err, kBanner + "ERROR: Can't save under format 03.\n");
    EXPECT_EQ(read_file(dir.file("out.dic")), "before");
}

TEST_F(LexforgeRun, DirectTranslation) {
    auto r = compile("direct_transl = 1\nENTRY_BEGIN:\na = xyz\n\\66 = B\n");
    // Unlike an ordinary dictionary, a direct translation that succeeds ends with 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kBanner);
    EXPECT_EQ(r.out, "") << "no report";
    std::string file = read_file(dir.file("out.dic"));
    ASSERT_EQ(file.size(), 80u + 12);
    EXPECT_EQ(file.substr(48, 16), std::string("\x20\0\0\0\x20\0\0\0\x20\0\0\0\0\x80\0\0", 16));
    // Each record is the character, a two-byte length with the low byte first, and the text: 6
    // bytes for a and 4 for \66, which is the decimal code of B. Two zero bytes end the table, 12
    // in all.
    EXPECT_EQ(file.substr(80), std::string("a\x03\0xyzB\x01\0B\0\0", 12));
}

TEST_F(LexforgeRun, Samples) {
    const std::string samples = std::string(KIROS_SOURCE_DIR) + "/samples/dict/";
    auto r = run_program("lexforge", {samples + "wubi.src", "wubi.dic"}, in_dir(dir.path()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner);
    EXPECT_NE(r.out.find("Dictionary saved under format 01.\nActual size of file wubi.dic: 1584.\n"
                         "\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Warning"), std::string::npos);
    // k|kh|khk share the value of k in the source; in the stream each has it.
    std::string file = read_file(dir.file("wubi.dic"));
    ASSERT_EQ(file.size(), 1584u);
    // Finds where the records for a pair of letters begin. Rows count from a = 0; column 0 is the
    // one-letter key and a is column 1, so k is (10, 0) and kh is (10, 8), whose cell is at 80 + 2
    // * 278 = 636. The casts stop a byte of 80 or more from being sign-extended where char is
    // signed. The lambda refers to file, so it must not be used once another dictionary is read
    // into it.
    auto cell = [&](int row, int column) {
        std::size_t at = 80 + 2 * (27 * row + column);
        return 1484 +
               (static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8);
    };
    EXPECT_EQ(file.substr(cell(10, 0), 5), "\x80\x01\xD6\xD0\xFF");
    // The cell for kh holds kh itself, with 80 for the empty rest of the key, then khk as EB,
    // which is k with its high bit set. The 6C after it already belongs to the next key.
    EXPECT_EQ(file.substr(cell(10, 8), 9), "\x80\x01\xD6\xD0\xEB\x01\xD6\xD0\x6C");

    r = run_program("lexforge", {samples + "fullpunct.src", "fullpunct.dtd"}, in_dir(dir.path()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kBanner);
    EXPECT_EQ(r.out, "");
    file = read_file(dir.file("fullpunct.dtd"));
    EXPECT_EQ(file.substr(64, 8), "FULLPUNC");
    EXPECT_EQ(file.substr(80, 5), std::string(",\x02\x00\xA3\xAC", 5));
    // The last record is the one for the space, followed by the two zero bytes that end the table.
    EXPECT_EQ(file.substr(file.size() - 7), std::string(" \x02\x00\xA1\xA1\x00\x00", 7));
}

TEST_F(LexforgeRun, DirectTranslationThatWritesNoFileEndsWith1) {
    auto r = compile("direct_transl = 1\nENTRY_BEGIN:\na = xyz\n", "nowhere/out.dtd");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: Could not open output file: nowhere/out.dtd\n");
    EXPECT_EQ(r.out, "");

    // This run uses the default output name, which nothing has created yet in this folder, so the
    // check below can prove that no file was made. The valid first entry does not get saved
    // either.
    r = compile("direct_transl = 1\nENTRY_BEGIN:\na = xyz\n\\0 = nul\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              kBanner + "ERROR: Character 00 would end the translation table at entry \\0\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.dic")));
}

TEST_F(LexforgeRun, AnyBytesGiveAMessageNeverACrash) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. One
    // generator serves all rounds, and changing the length of one changes the input of those after
    // it.
    std::mt19937 rng(4);
    for (int round = 0; round < 8; round++) {
        std::string source = round % 2 ? "ENTRY_BEGIN:\n" : "";
        std::size_t len = 200 + round * 3000;
        // Rounds 0 to 3 draw from all 256 byte values, rounds 4 to 7 only from the six values 7B
        // to 80, which include the entry separator |. Odd rounds start inside the entries, even
        // ones in the header.
        for (std::size_t i = 0; i < len; i++)
            source += static_cast<char>(rng() % (round < 4 ? 256 : 6) + (round < 4 ? 0 : 0x7B));
        auto r = compile(source);
        EXPECT_TRUE(r.status == 1 || r.status == 2) << r.status << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, kBanner.size()), kBanner);
    }
}

TEST_F(LexforgeRun, LargestDictionary) {
    // 15000 entries, data area 65500 bytes: 9500 records of 4 bytes, 5500 of 5.
    std::string source = lextest::largest_source();
    auto r = compile(source);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner);
    EXPECT_NE(r.out.find("Total entries:        15000\n"), std::string::npos) << r.out;
    std::string file = read_file(dir.file("out.dic"));
    // The index takes 15000 * 2 = 30000 bytes and the data 9500 * 4 + 5500 * 5 = 65500, still
    // within reach of two-byte offsets.
    EXPECT_EQ(file.size(), 48 + 32 + 30000 + 65500u);
    EXPECT_NE(r.out.find("Actual size of file out.dic: 95580.\n"), std::string::npos) << r.out;
    // One more entry no longer fits the index.
    source += "zz = \xB0\xA1\n";
    // The record of zz would take 5 bytes and bring the data to 65505, which two-byte offsets can
    // still address, so it is the count of entries that stops it.
    r = compile(source);
    EXPECT_EQ(r.err, kBanner + "ERROR: Max Entry Exceeded at entry zz (15000)\n");
}

} // namespace
