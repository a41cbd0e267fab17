// dict/report/tests/: the tests of the statistics report and the listings.
// The statistics report: every line, the N/A verdicts, the warning and the widths.
#include "dict/report/report.h"
#include "dict/tests/fixture.h"

namespace lextest {
namespace {

// Checks the report as text, either whole or by single lines. The totals come from a small source
// that is read in, or are set straight on the compiler where a case needs figures or verdicts that
// would be awkward to reach through a source. Each test then calls report, which prints through
// print_report and hands back what was written.
class ReportTest : public DictTest {
  protected:
    std::string report(std::int32_t size) {
        // The path is only printed and the size is passed in, so no such file has to exist.
        compiler.outfilename = "out/test.dic";
        lex::print_report(compiler, size);
        return out.text();
    }
};

// Without entries the formats 01 and 03 still cost their fixed 2808 bytes, while the others come
// to 0.
TEST_F(ReportTest, EmptyDictionary) {
    EXPECT_EQ(report(80), "Total entries:            0\n"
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
                          "Actual size of file out/test.dic: 80.\n"
                          "\n");
}

TEST_F(ReportTest, CompiledTotals) {
    // ab|cd/ef with a value of two codes: three records.
    ASSERT_EQ(read_source("ENTRY_BEGIN:\nab|cd/ef = \xB0\xA1\xC0\xC1\n"), lex::kCompile);
    // S = 12 + 8 + 3 * 3 = 29. Format 01 is 29 - 12 + 2808 = 2825, 02 is 29 - 3 = 26, 03 is 29 -
    // 15 + 2808 = 2822, and 04 is 8 + 6 + 15 = 29.
    EXPECT_EQ(report(118), "Total entries:            3\n"
                           "Total rval chars:        12 (0/12)\n"
                           "Total rval compr:        12 +     3\n"
                           "Total lval chars:         8\n"
                           "\n"
                           "Estimated output sizes:\n"
                           "Size in format 00:       29\n"
                           "Size in format 01:     2825\n"
                           "Size in format 02:       26\n"
                           "Size in format 03:     2822\n"
                           "Size in format 04:       29\n"
                           "\n"
                           "Dictionary saved under format 00.\n"
                           "Actual size of file out/test.dic: 118.\n"
                           "\n");
}

TEST_F(ReportTest, MixedValueBytesMakeTheSevenBitFormatsUnusable) {
    // The value has two high bytes and one low byte, the mix that formats 02 and 03 cannot hold.
    ASSERT_EQ(read_source("format_options = 2\nENTRY_BEGIN:\nab = \xB0\xA1x\n"), lex::kCompile);
    std::string r = report(90);
    // Format 01 keeps whole bytes and still gets a size: S = 3 + 2 + 3 = 8, and 8 - 4 + 2808 =
    // 2812.
    EXPECT_NE(r.find("Size in format 01:     2812\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Size in format 02:    N/A\nSize in format 03:    N/A\n"), std::string::npos)
        << r;
    EXPECT_NE(r.find("Dictionary saved under format 02.\n"), std::string::npos);
    const std::string warning = "\nWarning: dictionary file is unusable, because\n"
                                "  format selected is incompatible with data in dcs file.\n";
    // The sizes are unsigned: with a shorter report the subtraction below would wrap and substr
    // would throw, so the test stops here instead.
    ASSERT_GE(r.size(), warning.size());
    EXPECT_EQ(r.substr(r.size() - warning.size()), warning);
}

TEST_F(ReportTest, KeysUnfitForTwoLetterLayout) {
    // The capital letter makes the key unfit for the two-letter layout, which rules out 01 and 03
    // but not 02: S = 2 + 2 + 3 = 7, less 1 for the one entry.
    ASSERT_EQ(read_source("ENTRY_BEGIN:\nAb = \xB0\xA1\n"), lex::kCompile);
    std::string r = report(85);
    EXPECT_NE(r.find("Size in format 01:    N/A\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Size in format 02:        6\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Size in format 03:    N/A\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("Warning"), std::string::npos) << "format 00 suits the data";
    // The report must end with the blank line after the file size, with no warning behind it.
    EXPECT_EQ(r.substr(r.size() - 5), "85.\n\n");
}

TEST_F(ReportTest, WarningFollowsTheVerdictOfTheFormatUsed) {
    // Every verdict set: formats 01 and 03 warn, 00 and 04 never, above 04 there is none.
    const std::pair<std::uint16_t, bool> cases[] = {{0, false}, {1, true},   {2, true},
                                                    {3, true},  {4, false},  {5, false},
                                                    {9, false}, {200, false}};
    // The verdict goes by the whole format number and not by its bits: 5 and 9 share bit 0 with
    // format 01 and still do not warn.
    for (auto [options, warns] : cases) {
        // GoogleTest runs SetUp once per test, so each further case has to call it again.
        SetUp();
        compiler.nwubi_f = 1;
        compiler.rval_lowbit = 1;
        compiler.rval_highbit = 1;
        compiler.options = options;
        std::string r = report(0);
        EXPECT_EQ(r.find("Warning: dictionary file is unusable") != std::string::npos, warns)
            << options;
    }
}

// The totals are too large for 16 bits, so a sum cut to that width would show up in these lines.
TEST_F(ReportTest, LargeTotalsKeepTheirColumns) {
    compiler.EPI = 15000;
    compiler.lval_count = 30000;
    compiler.rval_lowbit = 0;
    compiler.rval_highbit = 60000;
    compiler.rval_compr = 48456; // format 04: 30000 + 30000 + 48456 = 108456
    std::string r = report(123456);
    EXPECT_NE(r.find("Total entries:        15000\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Total rval compr:     33456 + 15000\n"), std::string::npos) << r;
    // S = 60000 + 30000 + 45000 = 135000
    EXPECT_NE(r.find("Size in format 00:    135000\n"), std::string::npos) << r;
    // 135000 - 60000 + 2808 = 77808, and for format 03 below 135000 - 75000 + 2808 = 62808.
    EXPECT_NE(r.find("Size in format 01:    77808\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Size in format 02:    120000\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Size in format 03:    62808\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Size in format 04:   108456\n"), std::string::npos) << r;
    // A six-digit format 04 total ends in the column of the five-digit numbers above it.
    SetUp();
    // With the other totals at zero, format 04 is just this number, and format 03 is 2808, padded
    // to five places.
    compiler.rval_compr = 123456;
    r = report(0);
    std::size_t f03 = r.find("Size in format 03:");
    std::size_t f04 = r.find("Size in format 04:");
    // Measured from the label to the line end, so equal lengths mean that the last digits line up.
    EXPECT_EQ(r.find('\n', f04) - f04, r.find('\n', f03) - f03);
    EXPECT_NE(r.find("Size in format 04:   123456\n"), std::string::npos) << r;
}

} // namespace
} // namespace lextest
