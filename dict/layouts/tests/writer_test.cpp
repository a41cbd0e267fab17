// dict/layouts/tests/: the tests of the file writers and their sinks.
// The dictionary file: headers and plain layout byte for byte, and the writer's errors.
#include "dict/layouts/writer.h"
#include "dict/store/order.h"
#include "dict/tests/fixture.h"
#include "tests/support/temp_dir.h"

namespace lextest {
namespace {

// These tests compile small sources into a scratch folder and compare the resulting file and error
// text with exact expected bytes. The helper reads the source into the shared compiler state,
// sorts the index, fills the headers and writes, in that order. Most tests then read the file back
// through the path it stored.
class WriterTest : public DictTest {
  protected:
    // Compiles `source` the way the driver does, into a file in a scratch folder.
    int compile(const std::string& source, const std::string& name = "out.dic") {
        path = dir.file(name);
        output_to(path);
        // A failed read is recorded without stopping the helper, since GoogleTest's ASSERT macros
        // can't be used in a function that returns a value.
        EXPECT_EQ(read_source(source), lex::kCompile);
        // The plain writer copies the index as it stands, so sorting has to come before the
        // output.
        lex::sort_entries(compiler);
        lex::fill_headers(compiler);
        return lex::output_binary(compiler);
    }
    testsupport::TempDir dir;
    std::string path;
};

TEST_F(WriterTest, SmallDictionaryByteForByte) {
    ASSERT_EQ(compile("dictionary_name = ABC\ncode_type = 2\nENTRY_BEGIN:\n"
                      "b = \xB0\xA1\n"
                      "a|ab = \xC0\xC1\xB0\xA2\n"),
              lex::kWritten);
    // The data starts at 32 + 2 * 3 = 38, and 15 data bytes bring the size to 53. Record b was
    // stored first, at 0, so the sorted slots read 4, 10, 0. The last record's FA 05 00 refers to
    // offset 5, the value it shares with a.
    std::string want = str(hex(std::string(kFileHeader) +
                               // DICT_HEADER: size 53, 32, 3 entries, data at 38, code type 2
                               "  35 00 00 00  20 00  03 00  26 00  02 00 00 00 00 00"
                               "  41 42 43 20 20 20 20 20  00 00 00 00 00 00 00 00"
                               // index: a, ab, b
                               "  04 00 0A 00 00 00"
                               // data area in source order
                               "  E2 01 B0 A1  E1 02 C0 C1 B0 A2  61 E2 FA 05 00"));
    EXPECT_EQ(read_all(path), want);
    EXPECT_EQ(want.size(), 101u);
}

TEST_F(WriterTest, NoEntriesGiveAn80ByteFile) {
    ASSERT_EQ(compile("cue_flag = 1\nlast_choice = 2\nsort_flag = 7\naccess_char = Z\n"),
              lex::kWritten);
    std::string want =
        str(hex(std::string(kFileHeader) + "  20 00 00 00  20 00  00 00  20 00  00 5A 07 12 00 00"
                                           "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"));
    EXPECT_EQ(read_all(path), want);
}

TEST_F(WriterTest, IndexPointsIntoTheDataArea) {
    ASSERT_EQ(compile("format_options = 12\nlast_choice = 1\nENTRY_BEGIN:\n"
                      "zz|yy/x = \xB0\xA1\xB0\xA2\xB0\xA3 2\n"
                      "m = \xC4\xE3\n"),
              lex::kWritten);
    std::string file = read_all(path);
    ASSERT_EQ(file.size(), 48 + 32 + 2 * compiler.EPI + compiler.ETI);
    // The data area is BUF, and every index slot + data_start + 48 is its entry's position.
    EXPECT_EQ(file.substr(80 + 2 * compiler.EPI), str(buf()));
    for (int i = 0; i < compiler.EPI; i++) {
        std::uint16_t slot = static_cast<std::uint8_t>(file[80 + 2 * i]) |
                             static_cast<std::uint8_t>(file[81 + 2 * i]) << 8;
        // data_start counts from the dictionary header, which follows the 48-byte file header, so
        // 48 is added to reach a file position.
        EXPECT_EQ(file.compare(48 + compiler.header.data_start + slot, 2,
                               reinterpret_cast<const char*>(compiler.BUF.data() + compiler.EP[i]),
                               2),
                  0);
    }
}

TEST_F(WriterTest, FullDictionarySizeExceeds16Bits) {
    // Setting the two counts is enough, as fill_headers reads no records. 30032 + 60000 = 90032
    // would wrap to 24496 in 16 bits.
    compiler.EPI = 15000;
    compiler.ETI = 60000;
    lex::fill_headers(compiler);
    EXPECT_EQ(compiler.header.entry_cnt, 15000);
    EXPECT_EQ(compiler.header.data_start, 30032);
    EXPECT_EQ(compiler.header.nextdict_ptr, 90032);
}

TEST_F(WriterTest, OutputInAMissingFolder) {
    EXPECT_EQ(compile("ENTRY_BEGIN:\na = \xB0\xA1\n", "no/such/dir/out.dic"), lex::kNotWritten);
    EXPECT_EQ(err.text(), "ERROR: Could not open output file: " + path + "\n");
}

TEST_F(WriterTest, WriteErrorIsReported) {
    // This device opens normally but refuses the data, so the failure comes from a write or the
    // commit.
    output_to("/dev/full");
    ASSERT_EQ(read_source("ENTRY_BEGIN:\na = \xB0\xA1\n"), lex::kCompile);
    lex::fill_headers(compiler);
    EXPECT_EQ(lex::output_binary(compiler), lex::kNotWritten);
    EXPECT_EQ(err.text(), "ERROR: Could not write output file: /dev/full\n");
}

TEST_F(WriterTest, Bit0ChoosesTheTwoLetterLayout) {
    EXPECT_EQ(compile("format_options = 3\nENTRY_BEGIN:\na = \xB0\xA1\n"), lex::kWritten);
    EXPECT_EQ(err.text(), "");
    std::string file = read_all(path);
    EXPECT_EQ(file.size(), 1484u + 6);
    // The leading FF keeps offset 0 free to mean an empty cell. 80 is the empty tail of a
    // one-letter key, 30 A1 the seven-bit value, then FF ends the group and another the stream.
    EXPECT_EQ(file.substr(1484), str(hex("FF 80 30 A1 FF FF")));
}

} // namespace
} // namespace lextest
