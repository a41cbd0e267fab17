// dict/layouts/tests/: the tests of the file writers and their sinks.
// Direct-translation tables: the records byte for byte, the file, and the lines refused.
#include "dict/tests/fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

namespace lextest {
namespace {

class DtdTest : public DictTest {
  protected:
    // Runs the source reader over a direct-translation source; returns the exit status.
    int translate(const std::string& source) {
        output_to(path);
        return read_source("direct_transl = 1\n" + source);
    }
    Bytes table() const {
        return Bytes(compiler.BUF.begin(), compiler.BUF.begin() + compiler.dtd_index);
    }
    testsupport::TempDir dir;
    std::string path = dir.file("out.dtd");
};

TEST_F(DtdTest, WorkedExample) {
    ASSERT_EQ(translate("ENTRY_BEGIN:\n"
                        "a = xyz\n"
                        "\\65 = A\n"
                        "\\\\ = q\n"
                        "\\ = r\n"
                        "abc\n"
                        "\\300 = s\n"
                        "\\x = tt\n"),
              0);
    const std::string want_table = "61 03 00 78 79 7A  41 01 00 41  5C 01 00 71  5C 01 00 72"
                                   "  61 00 00  2C 01 00 73  78 02 00 74 74  00 00";
    EXPECT_EQ(table(), hex(want_table));
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(out.text(), "") << "no report";
    EXPECT_EQ(compiler.EPI, 0);
    EXPECT_EQ(compiler.ETI, 0);
    EXPECT_EQ(read_all(path), str(hex(std::string(kFileHeader) +
                                      "  20 00 00 00  20 00  00 00  20 00  00 00 00 80 00 00"
                                      "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  " +
                                      want_table)));
}

TEST_F(DtdTest, NoRecordsGiveAnEmptyTable) {
    for (const char* source : {"ENTRY_BEGIN:\n", "", "ENTRY_BEGIN:\n# only a comment\n\n  \n"}) {
        SCOPED_TRACE(source);
        SetUp();
        ASSERT_EQ(translate(source), 0);
        std::string file = read_all(path);
        EXPECT_EQ(file.size(), 82u);
        EXPECT_EQ(file.substr(80), std::string(2, '\0'));
    }
}

TEST_F(DtdTest, Records) {
    const std::pair<const char*, const char*> cases[] = {
        // only the key's first character counts; repeated characters are all kept
        {"abc = x\nab = yy\na = z\n", "61 01 00 78  61 02 00 79 79  61 01 00 7A  00 00"},
        // the second and fourth fields are not used
        {"k anything v more\n", "6B 01 00 76  00 00"},
        {"k\n", "6B 00 00  00 00"},
        // escapes: a number up to its first non-digit, low 8 bits; a letter; a lone one
        {"\\65x = e\n\\0001 = f\n\\\\n = g\n\\ = h\n\\| = i\n",
         "41 01 00 65  01 01 00 66  5C 01 00 67  5C 01 00 68  7C 01 00 69  00 00"},
        // eight-bit characters and texts pass unchanged
        {"\xB0 = \xC4\xE3\xBA\xC3\n", "B0 04 00 C4 E3 BA C3  00 00"},
    };
    for (auto [lines, want] : cases) {
        SCOPED_TRACE(lines);
        SetUp();
        ASSERT_EQ(translate(std::string("ENTRY_BEGIN:\n") + lines), 0);
        EXPECT_EQ(table(), hex(want));
    }
}

TEST_F(DtdTest, HeaderKeepsItsSettings) {
    ASSERT_EQ(translate("dictionary_name = TR\ncue_flag = 1\ncode_type = 2\nENTRY_BEGIN:\n"
                        "a = " +
                        std::string(200, 'x') + "\nb = y\n"),
              0);
    std::string file = read_all(path);
    ASSERT_EQ(file.size(), 80u + 203 + 4 + 2);
    // Size 32, entry count 0 and data start 32 whatever the table's length.
    EXPECT_EQ(file.substr(48, 32), str(hex("20 00 00 00  20 00  00 00  20 00  02 00 00 82 00 00"
                                           "  54 52 20 20 20 20 20 20  00 00 00 00 00 00 00 00")));
}

TEST_F(DtdTest, LongestTextAndFullTable) {
    // 253 records of 255 bytes and one of 241 fill the 65520 bytes to the last.
    std::string lines;
    for (int i = 0; i < 253; i++)
        lines += "a = " + std::string(255, 'x') + "\n";
    ASSERT_EQ(translate("ENTRY_BEGIN:\n" + lines + "b = " + std::string(241, 'y') + "\n"), 0);
    EXPECT_EQ(compiler.dtd_index, 65520);
    EXPECT_EQ(compiler.BUF[1], 0xFF);
    EXPECT_EQ(read_all(path).size(), 80u + 65520);
    EXPECT_EQ(err.text(), "");
}

TEST_F(DtdTest, RefusedLinesWriteNothing) {
    std::string full;
    for (int i = 0; i < 253; i++)
        full += "a = " + std::string(255, 'x') + "\n";
    const std::pair<std::string, std::string> cases[] = {
        {"a = b\nlong = " + std::string(256, 'x') + "\n",
         "ERROR: Translation text over 255 bytes at entry long\n"},
        {"\\0 = zero\n", "ERROR: Character 00 would end the translation table at entry \\0\n"},
        {"a = b\n\\256x = zero\n",
         "ERROR: Character 00 would end the translation table at entry \\256x\n"},
        {full + "b = " + std::string(242, 'y') + "\nc = d\n",
         "ERROR: Translation table overflow at entry b (65274)\n"},
    };
    for (const auto& [lines, message] : cases) {
        SCOPED_TRACE(message);
        SetUp();
        EXPECT_EQ(translate("ENTRY_BEGIN:\n" + lines), 1);
        EXPECT_EQ(err.text(), message);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(DtdTest, AKeyLongerThanItsFieldStillCounts) {
    // The key field holds 39 bytes; the number of a longer escape is read in full.
    std::string key = "\\" + std::string(45, '0') + "66";
    ASSERT_EQ(translate("ENTRY_BEGIN:\n" + key + " = B\n"), 0);
    EXPECT_EQ(table(), hex("42 01 00 42  00 00"));
}

TEST_F(DtdTest, OutputErrorsEndWithStatus1) {
    path = dir.file("no/such/dir/out.dtd");
    EXPECT_EQ(translate("ENTRY_BEGIN:\na = b\n"), 1);
    EXPECT_EQ(err.text(), "ERROR: Could not open output file: " + path + "\n");

    SetUp();
    path = "/dev/full";
    EXPECT_EQ(translate("ENTRY_BEGIN:\na = b\n"), 1);
    EXPECT_EQ(err.text(), "ERROR: Could not write output file: /dev/full\n");
}

} // namespace
} // namespace lextest
