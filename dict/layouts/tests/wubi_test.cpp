// dict/layouts/tests/: the tests of the file writers and their sinks.
// The two-letter layout: the stream, its table and the file byte for byte, the
// compatibility test, values the copy rules would damage, the stream's limit, and the
// listing of a stream.
#include "dict/layouts/writer.h"
#include "dict/layouts/wubi.h"
#include "dict/report/listing.h"
#include "dict/store/order.h"
#include "dict/tests/fixture.h"
#include "tests/support/temp_dir.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

namespace lextest {
namespace {

// `n` codes B0A1, B0A1, ... as a value field.
std::string codes(int n) {
    std::string v;
    for (int i = 0; i < n; i++)
        v += "\xB0\xA1";
    return v;
}

class WubiTest : public DictTest {
  protected:
    // Compiles `source` as the driver does, into a file in a scratch folder.
    int compile(const std::string& source) {
        output_to(path);
        EXPECT_EQ(read_source(source), lex::kCompile);
        lex::sort_entries(compiler);
        lex::fill_headers(compiler);
        return lex::output_binary(compiler);
    }
    Bytes stream() const {
        return Bytes(compiler.wubi_entr.begin(), compiler.wubi_entr.begin() + compiler.WBP);
    }
    // The cells that are not 0, as "row,column=offset" in table order.
    std::string cells() const {
        std::string s;
        for (int r = 0; r < lex::kWubiRows; r++)
            for (int c = 0; c < lex::kWubiCols; c++)
                if (compiler.wubi_tree[r][c] != 0)
                    s += std::to_string(r) + "," + std::to_string(c) + "=" +
                         std::to_string(compiler.wubi_tree[r][c]) + " ";
        return s;
    }
    void write_file_bytes(const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    testsupport::TempDir dir;
    std::string path = dir.file("out.dic");
};

TEST_F(WubiTest, NoEntries) {
    ASSERT_EQ(compile("format_options = 1\n"), lex::kWritten);
    EXPECT_EQ(stream(), hex("FF FF"));
    EXPECT_EQ(cells(), "");
    EXPECT_EQ(compiler.header.nextdict_ptr, 1438);
    std::string want =
        str(hex(std::string(kFileHeader) + "  9E 05 00 00  20 00  00 00  9C 05  00 00 00 00 00 01"
                                           "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00")) +
        std::string(1404, '\0') + "\xFF\xFF";
    EXPECT_EQ(read_all(path), want);
    EXPECT_EQ(want.size(), 1486u);
}

TEST_F(WubiTest, OneEntry) {
    ASSERT_EQ(compile("format_options = 1\nENTRY_BEGIN:\na = \xB0\xA1\n"), lex::kWritten);
    EXPECT_EQ(stream(), hex("FF 80 01 B0 A1 FF FF"));
    EXPECT_EQ(cells(), "0,0=1 ");
    EXPECT_EQ(compiler.header.nextdict_ptr, 1443);
    std::string tree(1404, '\0');
    tree[0] = 1;
    std::string want =
        str(hex(std::string(kFileHeader) + "  A3 05 00 00  20 00  01 00  9C 05  00 00 00 00 00 01"
                                           "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00")) +
        tree + str(hex("FF 80 01 B0 A1 FF FF"));
    EXPECT_EQ(read_all(path), want);
    EXPECT_EQ(want.size(), 1491u);
}

TEST_F(WubiTest, KeyTailsInTheirCell) {
    // Seven-bit values; ab and abc share cell (0, 2), ab first, its tail 80.
    ASSERT_EQ(compile("format_options = 3\nENTRY_BEGIN:\nabc = \xB0\xA1\nab = \xC0\xC1\n"),
              lex::kWritten);
    EXPECT_EQ(stream(), hex("FF  80 40 C1  E3 30 A1  FF  FF"));
    EXPECT_EQ(cells(), "0,2=1 ");
}

TEST_F(WubiTest, KeyTailSizesAddUpToTheStream) {
    // What a program that sizes a dictionary before compiling it counts: per entry the tail
    // and the value, per cell with entries its end byte, and the stream's two end bytes.
    const char* keys[] = {"a", "ab", "abc", "abcdefgh", "b", "ba", "bax", "a"};
    std::string source = "format_options = 1\nENTRY_BEGIN:\n";
    std::size_t size = 2;
    std::set<std::string> cells_used;
    for (const char* key : keys) {
        source += std::string(key) + " = \xB0\xA1\xB0\xA2\n";
        size += lex::wubi_tail_size(std::strlen(key)) + 5;
        cells_used.insert(std::string(key).substr(0, 2));
    }
    size += cells_used.size();
    ASSERT_EQ(compile(source), lex::kWritten);
    EXPECT_EQ(compiler.WBP, size);
}

TEST_F(WubiTest, FirstAndLastCellsOfARow) {
    ASSERT_EQ(compile("format_options = 1\nENTRY_BEGIN:\n"
                      "zz = \xB0\xA3\nza = \xB0\xA2\nz = \xB0\xA1\nzzyx = \xB0\xA4\n"),
              lex::kWritten);
    EXPECT_EQ(stream(), hex("FF  80 01 B0 A1 FF  80 01 B0 A2 FF  80 01 B0 A3  79 F8 01 B0 A4 FF"
                            "  FF"));
    // Cell (25, 26) is the last of the table.
    EXPECT_EQ(cells(), "25,0=1 25,1=6 25,26=11 ");
    std::string file = read_all(path);
    EXPECT_EQ(file.size(), 1484u + compiler.WBP);
    EXPECT_EQ(file.substr(80 + 2 * (25 * 27 + 26), 2), std::string("\x0B\x00", 2));
    EXPECT_EQ(file.substr(1484), str(stream()));
}

TEST_F(WubiTest, EveryCellInTableOrder) {
    // One entry in each of the 702 cells, given in reverse order.
    std::string source = "format_options = 1\nENTRY_BEGIN:\n";
    for (int r = 25; r >= 0; r--)
        for (int c = 26; c >= 0; c--)
            source += std::string(1, 'a' + r) + (c ? std::string(1, '`' + c) : "") + " = \xB0" +
                      static_cast<char>(0xA1 + c) + "\n";
    ASSERT_EQ(compile(source), lex::kWritten);
    Bytes s = stream();
    ASSERT_EQ(s.size(), 1 + 702 * 5 + 1u);
    for (int r = 0; r < 26; r++) {
        for (int c = 0; c < 27; c++) {
            std::uint16_t at = compiler.wubi_tree[r][c];
            ASSERT_EQ(at, 1 + (r * 27 + c) * 5);
            EXPECT_EQ(Bytes(s.begin() + at, s.begin() + at + 5),
                      (Bytes{0x80, 0x01, 0xB0, static_cast<std::uint8_t>(0xA1 + c), 0xFF}));
        }
    }
}

TEST_F(WubiTest, IncompatibleKeysWriteNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"1a", "1a"},
        {"Ab", "Ab"},
        {"A", "A"},
        {"aB", "aB"},
        {"a1", "a1"},
        {"a\\|b", "a|b"},
        // the tail of ab and 7F would be FF, the byte that ends a group
        {"ab\x7F", "ab\x7F"},
    };
    for (auto [key, shown] : cases) {
        SCOPED_TRACE(key);
        SetUp();
        write_file_bytes("before");
        EXPECT_EQ(compile(std::string("format_options = 1\nENTRY_BEGIN:\nab = \xB0\xA1\n") + key +
                          " = \xB0\xA2\n"),
                  lex::kRefused);
        EXPECT_EQ(out.text(), std::string(shown) + ": entry not compatible with format 01.\n");
        EXPECT_EQ(err.text(), "ERROR: Can't save under format 01.\n");
        EXPECT_EQ(read_all(path), "before") << "the file is left as it was";
    }
}

TEST_F(WubiTest, SeveralIncompatibleEntriesInEntryOrder) {
    EXPECT_EQ(compile("format_options = 3\nENTRY_BEGIN:\n"
                      "zA = \xB0\xA1\nab = \xB0\xA1\nB = \xB0\xA1\na9x = \xB0\xA1\n"),
              lex::kRefused);
    EXPECT_EQ(out.text(), "B: entry not compatible with format 03.\n"
                          "a9x: entry not compatible with format 03.\n"
                          "zA: entry not compatible with format 03.\n");
    EXPECT_EQ(err.text(), "ERROR: Can't save under format 03.\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WubiTest, ValuesTheLayoutCannotCarry) {
    struct Case {
        const char* format;
        const char* header;
        const char* lines;
        const char* listed;
    };
    const Case cases[] = {
        // compressed values (the plain one beside them is fine)
        {"05", "format_options = 5\n", "ab = \xB0\xA1\xB0\xA2\xB0\xA3\nac = \xB0\xA1\n",
         "ab: entry not compatible with format 05.\n"},
        // LB_List values, and the references to them
        {"01", "format_options = 1\n", "ab|cd * \xB0\xA1\xC0\xC1\nac = \xB0\xA1\n",
         "ab: entry not compatible with format 01.\ncd: entry not compatible with format 01.\n"},
        // an LB_List value among seven-bit values; a one-byte seven-bit value FB is no list
        {"03", "format_options = 3\n", "ab * \xB0\xA1\nac = {\n",
         "ab: entry not compatible with format 03.\n"},
        {"03", "format_options = 3\nlast_choice = 1\n", "ac = {\nab * \xB0\xA1\n",
         "ab: entry not compatible with format 03.\n"},
        // eight-bit keys: the tail would end in FF, the group end
        {"09", "format_options = 9\n", "ab = \xB0\xA1\na = \xB0\xA1\n",
         "a\x7F: entry not compatible with format 09.\nab\x7F: entry not compatible with "
         "format 09.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        SetUp();
        EXPECT_EQ(compile(std::string(c.header) + "ENTRY_BEGIN:\n" + c.lines), lex::kRefused);
        EXPECT_EQ(out.text(), c.listed);
        EXPECT_EQ(err.text().substr(err.text().find("ERROR: ")),
                  std::string("ERROR: Can't save under format ") + c.format + ".\n");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(WubiTest, ReferencesGoInAsTheirValue) {
    // cd and cdef point at ab's value in BUF; in the stream each carries the value itself.
    ASSERT_EQ(compile("format_options = 1\nENTRY_BEGIN:\nab|cd/ef = \xB0\xA1\xC0\xC1\n"),
              lex::kWritten);
    EXPECT_EQ(buf(), hex("61 E2 02 B0 A1 C0 C1  63 E4 FA 02 00  63 64 65 E6 FA 02 00"));
    EXPECT_EQ(stream(), hex("FF  80 02 B0 A1 C0 C1 FF  80 02 B0 A1 C0 C1  65 E6 02 B0 A1 C0 C1 FF"
                            "  FF"));
    EXPECT_EQ(cells(), "0,2=1 2,4=8 ");
}

TEST_F(WubiTest, LastChoiceBytesComeBeforeTheValue) {
    struct Case {
        const char* format;
        const char* lines;
        const char* stream;
    };
    const Case cases[] = {
        {"1", "a = \xB0\xA1 3\n", "FF 80 02 01 B0 A1 FF FF"},
        // a reference after the last-choice byte: the value it refers to
        {"1", "ab|ac = \xB0\xA1\xC0\xC1 2\n",
         "FF 80 01 02 B0 A1 C0 C1 FF 80 01 02 B0 A1 C0 C1 FF FF"},
        // a last-choice byte with bit 7 set before a seven-bit value
        {"3", "abc = \xB0\xA1\xC0\xC1 129\n", "FF E3 80 30 21 40 C1 FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        SetUp();
        ASSERT_EQ(compile(std::string("last_choice = 1\nformat_options = ") + c.format +
                          "\nENTRY_BEGIN:\n" + c.lines),
                  lex::kWritten);
        EXPECT_EQ(stream(), hex(c.stream));
    }
}

TEST_F(WubiTest, StreamLimit) {
    // Keys of one letter keep their size in the stream: 129 values of 247 codes in cell
    // a and more in the cells after it make a stream of exactly 64000 bytes (FF, 129 × 496
    // + FF, the rest, FF), then one of 64001.
    std::string big;
    for (int i = 0; i < 129; i++)
        big += "a = " + codes(247) + "\n";
    ASSERT_EQ(compile("format_options = 1\nENTRY_BEGIN:\n" + big + "b = " + codes(5) + "\n"),
              lex::kWritten);
    EXPECT_EQ(compiler.WBP, 64000);
    EXPECT_EQ(compiler.header.nextdict_ptr, 65436);
    EXPECT_EQ(read_all(path).size(), 1484u + 64000);
    EXPECT_EQ(err.text(), "");

    SetUp();
    std::filesystem::remove(path);
    EXPECT_EQ(compile("format_options = 1\nENTRY_BEGIN:\n" + big + "b = " + codes(2) +
                      "\nc = " + codes(2) + "\n"),
              lex::kRefused);
    EXPECT_EQ(err.text(), "ERROR: Dictionary too large for format 01: its two-letter stream "
                          "would pass 64000 bytes.\n");
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WubiTest, ReferencesCanOverflowTheStream) {
    // Thirteen keys share each value in BUF (5570 bytes) but not in the stream.
    std::string lines;
    for (int i = 0; i < 10; i++)
        lines += "aa|ab|ac|ad|ae|af|ag|ah|ai|aj|ak|al|am = " + codes(247) + "\n";
    EXPECT_EQ(compile("format_options = 1\nENTRY_BEGIN:\n" + lines), lex::kRefused);
    EXPECT_LT(compiler.ETI, 6000);
    EXPECT_LE(compiler.WBP, lex::kWubiStreamSize);
    EXPECT_NE(err.text().find("ERROR: Dictionary too large for format 01"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WubiTest, OutputErrors) {
    path = dir.file("no/such/dir/out.dic");
    EXPECT_EQ(compile("format_options = 1\nENTRY_BEGIN:\na = \xB0\xA1\n"), lex::kNotWritten);
    EXPECT_EQ(err.text(), "ERROR: Could not open output file: " + path + "\n");

    SetUp();
    path = "/dev/full";
    EXPECT_EQ(compile("format_options = 1\nENTRY_BEGIN:\na = \xB0\xA1\n"), lex::kNotWritten);
    EXPECT_EQ(err.text(), "ERROR: Could not write output file: /dev/full\n");
}

class WubiListingTest : public WubiTest {
  protected:
    // The listing of the stream and the cell counts, after compiling `source`.
    std::pair<std::string, std::string> listing(const std::string& source) {
        EXPECT_EQ(compile(source), lex::kWritten);
        out.clear();
        err.clear();
        lex::print_wubi_entries(compiler);
        return {out.text(), err.text()};
    }
};

// 26 lines of 27 counts, all 00 but those given as {row, column, count}.
std::string counts(std::initializer_list<std::array<int, 3>> set) {
    int grid[26][27] = {};
    for (auto [r, c, n] : set)
        grid[r][c] = n;
    std::string s;
    char field[16];
    for (auto& row : grid) {
        for (int n : row) {
            std::snprintf(field, sizeof field, "%02d,", n);
            s += field;
        }
        s += "\n";
    }
    return s;
}

TEST_F(WubiListingTest, CellByCell) {
    auto [text, cell_counts] =
        listing("format_options = 1\nENTRY_BEGIN:\nz = \xB0\xA4\nabc = \xB0\xA3\n"
                "ab = \xB0\xA2\na = \xB0\xA1\nab|zz = \xC0\xC1\xC0\xC2\n");
    EXPECT_EQ(text, "a\t = \xB0\xA1\n"
                    "ab\t = \xB0\xA2\n"
                    "ab\t = \xC0\xC1\xC0\xC2\n"
                    "abc\t = \xB0\xA3\n"
                    "z\t = \xB0\xA4\n"
                    "zz\t = \xC0\xC1\xC0\xC2\n");
    EXPECT_EQ(cell_counts, counts({{0, 0, 1}, {0, 2, 3}, {25, 0, 1}, {25, 26, 1}}));
}

TEST_F(WubiListingTest, SevenBitValuesAndLastChoice) {
    auto [text, cell_counts] = listing("format_options = 3\nlast_choice = 1\nENTRY_BEGIN:\n"
                                       "qa = \xB0\xA1 2\nq = \xC4\xE3\n");
    EXPECT_EQ(text, "q\t = \xC4\xE3\t[1]\nqa\t = \xB0\xA1\t[2]\n");
    EXPECT_EQ(cell_counts, counts({{16, 0, 1}, {16, 1, 1}}));
}

TEST_F(WubiListingTest, SameAsThePlainListing) {
    // Without reference records both listings show every entry in entry order alike.
    std::mt19937 rng(11);
    for (const char* header : {"format_options = 1\n", "format_options = 3\n",
                               "format_options = 1\nlast_choice = 1\n"}) {
        SCOPED_TRACE(header);
        SetUp();
        std::string source = std::string(header) + "ENTRY_BEGIN:\n";
        for (int i = 0; i < 400; i++) {
            std::string key(1 + rng() % 5, 'a');
            for (char& ch : key)
                ch = static_cast<char>('a' + rng() % (i % 2 ? 26 : 3));
            std::string value;
            for (unsigned n = 1 + rng() % 4; n > 0; n--) {
                value += static_cast<char>(0xB0 + rng() % 0x40);
                value += static_cast<char>(0xA1 + rng() % 0x5E);
            }
            source += key + " = " + value + " " + std::to_string(1 + rng() % 9) + "\n";
        }
        auto [text, cell_counts] = listing(source);
        out.clear();
        lex::print_entries(compiler);
        EXPECT_EQ(text, out.text());
        EXPECT_EQ(cell_counts.size(), 26u * (27 * 3 + 1));
    }
}

TEST_F(WubiListingTest, StaysInsideTheStream) {
    // A cell past the end, a group without its end byte, a value whose count runs past the
    // end and a short table: each prints what is there and stops.
    std::uint16_t tree[702] = {};
    tree[0] = 1;  // a: 80 01 B0 A1, FF
    tree[1] = 50; // aa: past the end
    tree[27] = 6; // bc: E3 03 C0 C1, the count past the end, no FF
    const Bytes s = hex("FF 80 01 B0 A1 FF E3 03 C0 C1");
    lex::print_wubi_entries(compiler, tree, s);
    EXPECT_EQ(out.text(), "a\t = \xB0\xA1\nbc\t = \xC0\xC1\n");
    EXPECT_EQ(err.text(), counts({{0, 0, 1}, {1, 0, 1}}));

    out.clear();
    err.clear();
    lex::print_wubi_entries(compiler, std::span(tree, 2), s);
    EXPECT_EQ(out.text(), "a\t = \xB0\xA1\n");
    EXPECT_EQ(err.text(), counts({{0, 0, 1}}));
}

} // namespace
} // namespace lextest
